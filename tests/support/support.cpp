/*
 * Gives the tests scratch directories, program runs with captured output, and access to files and
 * expected data. Generator runs go through run, which collects both streams, and the log times are
 * then cut off so that the output can be compared. Whole files are read through StoredPayload, and
 * digests, readText and expectedText build on that.
 */
#include "tests/support/support.h"

#include <cstdlib>
#include <fstream>

#include "dll/argument_list.h"
#include "generator/generator_main.h"

namespace kavro {

namespace fs = std::filesystem;

// mkdtemp overwrites the six X characters in place, so path_ then holds the name of the directory
// created.
TempDir::TempDir() : path_((fs::temp_directory_path() / "kavro-XXXXXX").string()) {
    if (mkdtemp(path_.data()) == nullptr)
        throw std::runtime_error("cannot create " + path_);
}

std::map<std::string, std::string> TempDir::digests() const {
    std::map<std::string, std::string> digests;
    for (const std::string& name : fileNames())
        digests[name] = sha256(readWholeFile(*this / name));
    return digests;
}

std::vector<std::string> TempDir::fileNames() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_))
        if (entry.is_regular_file() && entry.path().extension() != ".log")
            names.push_back(entry.path().lexically_relative(path_).string());
    // Directory iteration has no specified order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

Outcome run(ProgramMain main, std::string_view arguments) {
    // Has to exist before the program starts, and its texts are copied into the result before it
    // is destroyed.
    const Captured captured;
    const int exitCode = runProgram(main, "program", arguments);
    return {exitCode, captured.out(), captured.err()};
}

Outcome generate(const TempDir& dir, std::string_view arguments,
                 std::optional<std::uint64_t> packLimit) {
    // Being static, the options can be used by the lambda below without a capture. The directory
    // and the limit are set anew on each call.
    static GeneratorOptions defaults;
    defaults.dir = dir.path();
    defaults.packLimit = packLimit;
    Outcome outcome = run(
        [](int argc, const char* const* argv) { return generatorMainFrom(defaults, argc, argv); },
        arguments);

    constexpr std::size_t TIME_WIDTH = 24;
    std::string messages;
    for (const std::string& line : linesOf(outcome.out)) {
        // A leading digit marks a line with a time, whose first 24 characters are cut; if nothing
        // follows them, the line is dropped. Other lines stay whole. linesOf yields no empty
        // lines, so front() is valid.
        if (!isDigit(line.front()))
            messages += line + "\n";
        else if (line.size() > TIME_WIDTH)
            messages += line.substr(TIME_WIDTH) + "\n";
    }
    outcome.out = messages;
    return outcome;
}

Bytes readWholeFile(const std::string& path) {
    return StoredPayload(path).fetch();
}

std::string readText(const std::string& path) {
    const Bytes bytes = readWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

void writeFile(const std::string& path, ByteSpan bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

void wipeFirstChunk(const std::string& path) {
    Bytes bytes = readWholeFile(path);
    // Keeps the first 8 + 4 = 12 bytes and zeroes the rest at the same file size. The file must
    // have at least those 12 bytes.
    std::fill(bytes.begin() + sizeof(std::uint64_t) + sizeof(std::uint32_t), bytes.end(), 0);
    writeFile(path, bytes);
}

StoredPayload stored(ByteSpan bytes) {
    // Removed on return, but only after the payload has been constructed from the file.
    const TempDir dir;
    writeFile(dir / "payload", bytes);
    return StoredPayload(dir / "payload");
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string_view line : split(text, '\n'))
        if (!line.empty())
            lines.emplace_back(line);
    return lines;
}

std::string expectedText(std::string_view fileName) {
    std::string text = readText(concat(KAVRO_EXPECTED_DIR, "/", fileName));
    // An empty text counts as unreadable, so an expected file must have content.
    if (text.empty())
        throw std::runtime_error(concat("cannot read ", fileName));
    return text;
}

std::vector<std::vector<std::string>> expectedRows(std::string_view fileName) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : linesOf(expectedText(fileName))) {
        const std::vector<std::string_view> cells = split(line, '\t');
        rows.emplace_back(cells.begin(), cells.end());
    }
    rows.erase(rows.begin());
    return rows;
}

std::string failureOf(const std::function<void()>& action) {
    try {
        action();
        return "";
    } catch (const std::exception& failure) {
        return failure.what();
    }
}

const Subdiv& named(const SubdivContainer& container, std::string_view name) {
    const Subdiv* subdiv = container.findByName(name);
    if (subdiv == nullptr)
        throw std::invalid_argument(concat("no subdivision ", name));
    return *subdiv;
}

}  // namespace kavro
