#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/position_text.h"
#include "core/subdiv_container.h"
#include "dll/console.h"
#include "dll/tool_runner.h"
#include "storage/stored_payload.h"

namespace kavro {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { std::filesystem::remove_all(path_); }

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return concat(path_, "/", name); }

    /// The digest of every file but the logs, by relative path.
    std::map<std::string, std::string> digests() const;
    std::vector<std::string> fileNames() const;

private:
    std::string path_;
};

/// Collects what is written to the two standard streams while it lives.
class Captured {
public:
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

private:
    std::stringbuf out_;
    std::stringbuf err_;
    StreamRedirection redirection_{&out_, &err_};
};

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

Outcome run(ProgramMain main, std::string_view arguments);

/// Runs the generator in `dir`. The output is its log lines without their times.
Outcome generate(const TempDir& dir, std::string_view arguments,
                 std::optional<std::uint64_t> packLimit = {});

Bytes readWholeFile(const std::string& path);
std::string readText(const std::string& path);
void writeFile(const std::string& path, ByteSpan bytes);
/// Leaves a table file of one chunk with its count and length, but it no longer decodes.
void wipeFirstChunk(const std::string& path);
/// The bytes, in a file that is gone once the payload is.
StoredPayload stored(ByteSpan bytes);
std::vector<std::string> linesOf(std::string_view text);

std::string expectedText(std::string_view fileName);
/// The rows of a tab-separated file, without the heading.
std::vector<std::vector<std::string>> expectedRows(std::string_view fileName);

std::string sha256(ByteSpan bytes);

/// The text of the exception that `action` throws; empty if it throws none.
std::string failureOf(const std::function<void()>& action);

const Subdiv& named(const SubdivContainer& container, std::string_view name);

inline PieceSets on8x8(std::string_view fen) {
    return parseFen(Notation::Board8x8, fen).pieces;
}

/// The same numbers on every run.
inline std::mt19937_64 fixedRandom() {
    return std::mt19937_64(20261226);
}

}  // namespace kavro
