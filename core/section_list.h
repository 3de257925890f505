#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

namespace kavro {

/// Sections of the largest subdivisions: the back row and the nearer half of the interior.
inline constexpr std::uint64_t SECTION_COUNT = 2;

/// The most sections that a name may ask for.
inline constexpr std::uint64_t MAX_SECTIONS = 4;

/// The men of each colour in one section, which each colour counts from its own back row.
struct Section {
    std::uint8_t white = 0;
    std::uint8_t black = 0;

    bool operator==(const Section&) const = default;
};

/// The sections of a subdivision, held in place: every probe builds tens of thousands of these.
class SectionList {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    Section& operator[](std::size_t section) { return sections_[section]; }
    const Section& operator[](std::size_t section) const { return sections_[section]; }
    Section* begin() { return sections_.data(); }
    Section* end() { return begin() + size_; }
    const Section* begin() const { return sections_.data(); }
    const Section* end() const { return begin() + size_; }

    /// New sections are empty. Throws std::invalid_argument beyond MAX_SECTIONS.
    void resize(std::uint64_t size) {
        if (size > MAX_SECTIONS)
            throw std::invalid_argument("Too many sections");
        while (size_ < size)
            sections_[size_++] = {};
        size_ = static_cast<std::uint8_t>(size);
    }

    void append(std::uint64_t white, std::uint64_t black) {
        resize(size() + 1);
        sections_[size_ - 1] = {static_cast<std::uint8_t>(white), static_cast<std::uint8_t>(black)};
    }

private:
    std::array<Section, MAX_SECTIONS> sections_{};
    std::uint8_t size_ = 0;
};

}  // namespace kavro
