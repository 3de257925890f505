/*
 * Puts subdivisions into an order in which each can be solved from results already found. The list
 * is built for a whole container, with one entry per mirror pair, and can then be cut down to what
 * a single goal needs. The order key and the reachability test both rest on men moving only
 * forward.
 */
#include "generator/work_list.h"

#include <algorithm>
#include <tuple>

namespace kavro {
namespace {

/// Whether this, rather than its mirror, stands for the pair.
bool leadsItsPair(const Subdiv& subdiv) {
    if (subdiv.whitePieces() != subdiv.blackPieces())
        return subdiv.whitePieces() < subdiv.blackPieces();
    if (subdiv.whiteMen != subdiv.blackMen)
        return subdiv.whiteMen < subdiv.blackMen;
    for (const Section& section : subdiv.sections)
        if (section.white != section.black)
            return section.white < section.black;
    // Both colours match throughout, so neither form precedes the other; answering true keeps such
    // a subdivision in the list.
    return true;
}

auto materialOf(const SubdivBase& subdiv) {
    return std::tuple(subdiv.totalPieces(), subdiv.whitePieces(), subdiv.whiteMen, subdiv.blackMen);
}

/// Whether men can walk from their sections in `from` to those in `to`. They never walk back.
bool reachesBySectionChanges(const SubdivBase& from, const SubdivBase& to) {
    if (materialOf(from) != materialOf(to))
        return false;
    MenCount behindFrom;
    MenCount behindTo;
    // Compares running totals: up to no section may `to` have more men of a colour than `from`.
    // White counts of 1,0 can become 0,1, but the reverse fails in the first section, where 1 > 0.
    for (std::size_t i = 0; i < std::min(from.sections.size(), to.sections.size()); ++i) {
        behindFrom += from.sections[i];
        behindTo += to.sections[i];
        if (behindTo.white > behindFrom.white || behindTo.black > behindFrom.black)
            return false;
    }
    return true;
}

bool isNeededFor(const Subdiv& entry, const Subdiv& goal) {
    if (std::pair(entry.totalPieces(), entry.totalMen()) <
        std::pair(goal.totalPieces(), goal.totalMen()))
        return true;
    // The list may hold either form of a pair, so the entry is tried as it is and mirrored.
    return &entry != &goal && &entry != goal.mirror() &&
           (reachesBySectionChanges(goal, entry) ||
            reachesBySectionChanges(goal, entry.mirrored()));
}

}  // namespace

std::uint64_t subdivOrderKey(const Subdiv& subdiv) {
    const std::uint64_t rows = subdiv.fieldSize() / subdiv.rowSize();
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < subdiv.sections.size(); ++i) {
        // With 8 rows and three sections the weights are 8, 2 and 1, so a man passing from the
        // second to the third lowers the key by 1.
        const std::uint64_t weight = i == 0 ? rows : subdiv.sections.size() - i;
        key += weight * (subdiv.sections[i].white + subdiv.sections[i].black);
    }
    return key;
}

WorkList buildWorkList(const SubdivContainer& container) {
    WorkList list;
    for (const Subdiv& subdiv : container.subdivisions())
        if (leadsItsPair(subdiv))
            list.push_back(&subdiv);
    const auto order = [](const Subdiv* subdiv) {
        return std::tuple(materialOf(*subdiv), subdivOrderKey(*subdiv),
                          std::string_view(subdiv->name));
    };
    std::sort(list.begin(), list.end(),
              [&order](const Subdiv* a, const Subdiv* b) { return order(a) < order(b); });
    return list;
}

WorkList restrictWorkList(WorkList all, const Subdiv& goal) {
    // This drops the goal and its mirror as well, so the goal appended below occurs once and comes
    // last.
    std::erase_if(all, [&goal](const Subdiv* entry) { return !isNeededFor(*entry, goal); });
    all.push_back(&goal);
    return all;
}

}  // namespace kavro
