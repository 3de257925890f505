/*
 * Answers what the counts and name of one subdivision settle by themselves, and asks its container
 * for the board size and for other subdivisions.
 */
#include "core/subdiv.h"

#include <algorithm>

#include "core/subdiv_container.h"

namespace kavro {

Subdiv::Subdiv(SubdivBase material, const SubdivContainer* container)
    : SubdivBase(std::move(material)), container(container) {
    buildName();
}

std::uint64_t Subdiv::fieldSize() const {
    return container->fieldSize;
}

std::uint64_t Subdiv::rowSize() const {
    return container->rowSize;
}

// Each colour counts sections from its own back row, so equal pairs suffice.
bool Subdiv::isSelfMirror() const {
    return whiteMen == blackMen && whiteKings == blackKings &&
           std::all_of(sections.begin(), sections.end(),
                       [](Section section) { return section.white == section.black; });
}

std::string Subdiv::mirrorName() const {
    return mirrorSubdivName(name);
}

const Subdiv* Subdiv::mirror() const {
    return container->findByName(mirrorName());
}

std::uint64_t Subdiv::count() const {
    // A cached 0 means unset, since the container keeps no subdivision without positions.
    return cachedCount != 0 ? cachedCount : makeGenerator()->count();
}

}  // namespace kavro
