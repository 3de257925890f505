#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

#include "core/board.h"
#include "core/board_position.h"

namespace kavro {

inline constexpr std::size_t MAX_MOVES = 256;

/// Room for the positions after each move of one position, the side to move not switched.
template <class Bits>
using MoveBuffer = std::array<BoardPosition<Bits>, MAX_MOVES>;

/// The square on which each capture began. A capture that ends there leaves no other trace of it.
using CaptureOrigins = std::array<Square, MAX_MOVES>;

template <class Rules>
constexpr typename Rules::Bits crowningRow(Side side) {
    return side == Side::White ? Rules::LAST_ROW : Rules::FIRST_ROW;
}

/// One search for all the capture sequences of `side` in a position.
///
/// Captured pieces stay on the board until a sequence is complete, so what can be jumped, and in
/// which direction, is fixed once the capturing piece has been lifted.
template <class Rules, Side side>
class CaptureContext {
public:
    using Bits = typename Rules::Bits;

    CaptureContext(const BoardPosition<Bits>& position, MoveBuffer<Bits>& out,
                   CaptureOrigins* origins)
        : position_(position), out_(out), origins_(origins) {}

    /// Records every sequence of the piece on `from`, depth first.
    void searchFrom(Square from) {
        const Bits mover = squareBit<Bits>(from);
        from_ = from;
        own_ = position_.piecesOf(side) & ~mover;
        occupied_ = own_ | opponents();
        for (Direction direction = 0; direction < DIRECTION_COUNT; ++direction)
            jumpable_[direction] = opponents() & Rules::step(~occupied_, opposite(direction));

        if ((position_.kings & mover) != 0)
            kingJumps(from, 0, 0);
        else
            manCaptures(from, 0);
    }

    /// The number of legal sequences found. Throws if the buffer could not hold them.
    std::size_t count() const {
        if (count_ > MAX_MOVES)
            throw std::length_error("Position has more than 256 legal moves");
        return count_;
    }

private:
    Bits opponents() const { return position_.piecesOf(opponentOf(side)); }
    static bool crowns(Square square) {
        return (squareBit<Bits>(square) & crowningRow<Rules>(side)) != 0;
    }

    void manCaptures(Square square, Bits captured) {
        bool continues = false;
        forEachDirection([&](auto direction) {
            const Bits victim =
                Rules::neighbourBit(square, direction) & jumpable_[direction] & ~captured;
            if (victim == 0)
                return;
            continues = true;
            const Square landing = Rules::neighbour(lowestSquare(victim), direction);
            if (Rules::CROWN_MID_CAPTURE && crowns(landing))
                kingCaptures(lowestSquare(victim), captured | victim, direction);
            else
                manCaptures(landing, captured | victim);
        });
        if (!continues && captured != 0)
            record(square, captured, crowns(square));
    }

    /// A king has just jumped `victim` in direction `arrival` and may land anywhere behind it.
    template <class Arrival>
    [[gnu::noinline]] void kingCaptures(Square victim, Bits captured, Arrival arrival) {
        const Bits landings = Rules::slide(victim, arrival, occupied_);
        const Bits exposed = jumpable_[0] | jumpable_[1] | jumpable_[2] | jumpable_[3];
        if ((exposed & ~captured) != 0) {
            bool continues = false;
            Bits spared = captured;
            Rules::walk(landings, arrival, [&](Square landing) {
                continues |= kingJumps(landing, captured, spared);
                // A jump straight on is the same jump from every landing square.
                spared |= Rules::ray(victim, arrival);
            });
            if (continues)
                return;
        }
        Rules::walk(landings, arrival, [&](Square landing) { record(landing, captured, true); });
    }

    /// Follows every jump of a king from `square` over a piece that is not in `spared`.
    bool kingJumps(Square square, Bits captured, Bits spared) {
        bool jumped = false;
        forEachDirection([&](auto direction) {
            if (!Rules::meetsFirst(square, direction, occupied_, jumpable_[direction] & ~spared))
                return;
            jumped = true;
            const Square victim =
                Rules::nearest(Rules::ray(square, direction) & occupied_, direction);
            kingCaptures(victim, captured | squareBit<Bits>(victim), direction);
        });
        return jumped;
    }

    void record(Square end, Bits captured, bool endsAsKing) {
        // Shorter sequences are dropped as they come, so that only legal ones take up room.
        if constexpr (Rules::MAJORITY_CAPTURE) {
            const std::uint64_t taken = popCount(captured);
            if (taken < mostTaken_)
                return;
            if (taken > mostTaken_)
                count_ = 0;
            mostTaken_ = taken;
        }
        if (count_ < MAX_MOVES) {
            const Bits mover = squareBit<Bits>(end);
            const Bits kings = position_.kings & ~captured & ~squareBit<Bits>(from_);
            out_[count_] = BoardPosition<Bits>::seenBy(side, own_ | mover, opponents() & ~captured,
                                                       endsAsKing ? kings | mover : kings);
            if (origins_ != nullptr)
                (*origins_)[count_] = from_;
        }
        ++count_;
    }

    BoardPosition<Bits> position_;
    MoveBuffer<Bits>& out_;
    CaptureOrigins* origins_;
    std::size_t count_ = 0;
    std::uint64_t mostTaken_ = 0;

    // The board with the capturing piece lifted.
    Square from_ = NO_SQUARE;
    Bits own_ = 0;
    Bits occupied_ = 0;
    std::array<Bits, DIRECTION_COUNT> jumpable_{};
};

}  // namespace kavro
