#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/section_list.h"

namespace kavro {

/// A number of men of each colour.
struct MenCount {
    std::uint64_t white = 0;
    std::uint64_t black = 0;

    bool none() const { return white == 0 && black == 0; }

    MenCount& operator+=(Section section) {
        white += section.white;
        black += section.black;
        return *this;
    }
};

/// A material distribution, refined by where its men stand.
///
/// Section 0 is a colour's back row. With n sections the interior rows are cut into n chunks;
/// section s is the colour's s-th nearest, and the men that no section counts, its rest, stand in
/// the farthest. In the operations below a section number of n or more stands for the rest.
struct SubdivBase {
    std::uint64_t whiteMen = 0;
    std::uint64_t whiteKings = 0;
    std::uint64_t blackMen = 0;
    std::uint64_t blackKings = 0;
    SectionList sections;
    std::string name;  ///< empty until buildName()

    SubdivBase(std::uint64_t whiteMen, std::uint64_t whiteKings, std::uint64_t blackMen,
               std::uint64_t blackKings, SectionList sections = {});
    /// `base` with one more section. Throws std::invalid_argument if that makes no sense.
    SubdivBase(const SubdivBase& base, std::uint64_t white, std::uint64_t black);

    std::uint64_t whitePieces() const { return whiteMen + whiteKings; }
    std::uint64_t blackPieces() const { return blackMen + blackKings; }
    std::uint64_t totalPieces() const { return whitePieces() + blackPieces(); }
    std::uint64_t totalMen() const { return whiteMen + blackMen; }

    std::uint64_t whiteMenOutsideSections() const;
    std::uint64_t blackMenOutsideSections() const;
    /// The men in a section or in the rests.
    MenCount menIn(std::uint64_t section) const;

    void moveWhiteMan(std::uint64_t section, std::int32_t delta);
    /// Crowns a man of the white rest.
    void promoteWhiteMan();
    /// Both return whether black has a piece left.
    bool removeBlackMan(std::uint64_t section);
    bool removeBlackKing();

    void ensureSections(std::uint64_t count);
    /// Drops the sections that this material does not have in a container whose subdivisions get
    /// their interior section from `threshold` pieces on.
    void normalizeSections(std::uint64_t threshold);
    /// Whether every interior chunk can hold the men put there.
    bool sectionsFit(std::uint64_t fieldSize, std::uint64_t rowSize) const;

    /// The same material with the colours exchanged.
    SubdivBase mirrored() const;

    void buildName();
};

/// "0" to "9" and "a" to "z".
bool isBase36Digit(char character);
/// Throws std::invalid_argument for any other character.
std::uint64_t parseBase36Digit(char digit);

/// The inverse of buildName(). It does not check that the digits agree with each other.
SubdivBase parseSubdivName(std::string_view name);

std::string mirrorSubdivName(std::string_view name);

}  // namespace kavro
