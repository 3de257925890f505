/*
 * Checks the bytes that tables are stored as, from single compressed blocks through chunked
 * streams to encoded results, distances and mtc lists. Data is compressed, read back by one-shot,
 * streaming and on-demand readers, and compared. Damaged or oversized input must end in a refusal
 * or an empty result or, for lists, in the part that could still be read.
 */
#include "storage/block_codec.h"
#include "storage/table_payload.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

Bytes compressed(const Bytes& data) {
    Bytes block(compressedBound(data.size()));
    block.resize(lz4CompressBlock(data, block));
    return block;
}

TEST(BlockCodec, OutputIsFixedToTheByte) {
    EXPECT_EQ(compressed({}), Bytes({0x00}));
    EXPECT_EQ(compressed(Bytes(6, 9)), Bytes({0x60, 9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(compressed(Bytes(7, 9)), Bytes({0x10, 9, 1, 0, 0x20, 9, 9}));
    // The token 0x1f announces 1 literal and a match length that overflows its 4 bits: 15 + 75
    // (0x4b) + 4 = 94 bytes from distance 1. With the 5 closing literals that makes 100.
    EXPECT_EQ(compressed(Bytes(100, 9)), Bytes({0x1f, 9, 1, 0, 0x4b, 0x50, 9, 9, 9, 9, 9}));
    Bytes tooSmall(6);
    EXPECT_EQ(lz4CompressBlock(Bytes(100, 9), tooSmall), 0U);
}

TEST(BlockCodec, DecoderAcceptsOnlyWhatFits) {
    struct Case {
        const char* what;
        Bytes block;
        std::optional<std::size_t> size;
    };
    // An empty size stands for a refusal. The output holds 20 bytes: 0x1f without an extension
    // byte gives 1 + 15 + 4 = 20 and just fits, while an extension of 1 makes 21 and is refused.
    const std::vector<Case> cases = {
        {"ends after a match", {0x10, 9, 1, 0}, 5},
        {"ends inside an extension", {0x1f, 9, 1, 0}, 20},
        {"offset 0", {0x10, 9, 0, 0}, {}},
        {"offset before the start", {0x10, 9, 2, 0}, {}},
        {"half an offset", {0x10, 9, 1}, {}},
        {"literals past the input", {0x30, 9, 9}, {}},
        {"match past the output", {0x1f, 9, 1, 0, 1}, {}},
    };
    Bytes out(20);
    for (const Case& c : cases) {
        EXPECT_EQ(decompressBlock(c.block, out), c.size) << c.what;
        EXPECT_EQ(measureBlock(c.block, out.size()), c.size) << c.what;
        EXPECT_EQ(BlockDecoder(stored(c.block), out.size(), 1).finish(), c.size) << c.what;
    }
}

TEST(BlockCodec, PiecesOfAnySizeMakeNoDifference) {
    // Literals and matches of every length, some longer than a window, from near and far.
    std::mt19937_64 random = fixedRandom();
    Bytes data(70'000);
    std::ranges::generate(data, [&random] { return static_cast<std::uint8_t>(random()); });
    for (int run = 0; run < 3000; ++run) {
        // A match offset has 16 bits, so 65535 is the farthest it can express and 65536 is one too
        // far. The 70,000 bytes in front make each distance valid from the first run on.
        const std::size_t distance = std::array{1, 8, 300, 65535, 65536}[random() % 5];
        for (std::size_t left = run == 100 ? 70'000 : random() % 300; left != 0; --left)
            data.push_back(data[data.size() - distance]);
        data.push_back(static_cast<std::uint8_t>(random()));
    }
    const Bytes whole = compressed(data);

    for (const std::size_t step : {61, 4096, 100'000}) {
        Bytes block;
        BlockEncoder encoder(data.size(), appendingTo(block));
        BlockDecoder decoder(stored(whole), data.size(), step);
        for (std::size_t first = 0; first < data.size(); first += step) {
            const ByteSpan piece(&data[first], std::min(step, data.size() - first));
            encoder.add(piece);
            ASSERT_TRUE(std::ranges::equal(decoder.take(piece.size()).value(), piece)) << step;
        }
        // The encoder was told the total size, so it closes the block by itself after the last
        // piece, and the cuts between pieces must not show in the bytes.
        EXPECT_TRUE(block == whole) << step;
        EXPECT_FALSE(decoder.take(1));
        EXPECT_EQ(decoder.finish(), data.size());
        EXPECT_FALSE(BlockDecoder(stored(whole), data.size() - 1, step).finish());
    }
}

TEST(ChunkStream, GivesBackWhatWentIn) {
    std::mt19937_64 random = fixedRandom();
    WorkerPool workers(3);
    for (const std::size_t size : {0, 1, 16384, 16385, 400000})
        for (const unsigned alphabet : {1, 2, 5, 256}) {
            Bytes data(size);
            for (std::uint8_t& byte : data)
                byte = static_cast<std::uint8_t>(random() % alphabet);
            Bytes stream;
            EXPECT_EQ(compressChunks(data, appendingTo(stream), workers).size(),
                      (size + 16383) / 16384);

            Bytes decoded(size);
            EXPECT_TRUE(decompressChunks(stored(stream), decoded));
            EXPECT_EQ(decoded, data);
            decoded.push_back(0);
            EXPECT_FALSE(decompressChunks(stored(stream), decoded));
            EXPECT_TRUE(ChunkedBytes(stored(stream), size + 1).empty());

            ChunkedBytes onDemand(stored(stream), size);
            // Reading backwards enters each chunk at its last byte, so nothing can rely on
            // sequential access.
            for (std::size_t offset = size; offset-- != 0;)
                ASSERT_EQ(onDemand[offset], data[offset]);
            Bytes scanned;
            onDemand.scan(appendingTo(scanned));
            EXPECT_EQ(scanned, data);
        }
}

TEST(ChunkStream, DamageInAnyChunkLeavesNothingAndLaterDamageIsAFailure) {
    const TempDir dir;
    const Bytes data(600 * CHUNK_SIZE, 9);
    WorkerPool workers(3);
    Bytes sound;
    // Identical chunks compress to identical lengths, so chunk n begins at n * stride; the 4 is
    // the length stored in front of each.
    const std::size_t stride = 4 + compressChunks(data, appendingTo(sound), workers).front();
    for (const std::size_t chunk : {0, 300, 599}) {
        writeFile(dir / "stream", sound);
        ChunkedBytes opened(StoredPayload(dir / "stream"), data.size());
        ASSERT_EQ(opened.size(), data.size());

        Bytes damaged = sound;
        damaged[chunk * stride + 6] = 2;  // the first match now begins before its chunk
        writeFile(dir / "stream", damaged);
        EXPECT_TRUE(ChunkedBytes(StoredPayload(dir / "stream"), data.size()).empty());
        // This object was opened while the stream was sound. It reads chunks on access, so the
        // damage surfaces only now, as an exception and not as wrong bytes.
        EXPECT_THROW(opened[chunk * CHUNK_SIZE], std::runtime_error);
    }
}

TEST(ChunkStream, IndexHoldsTheOffsetOfEachChunk) {
    // The count 2 and the chunk size 0x4000 take 4 bytes each, followed by 8-byte offsets. The
    // second chunk starts at 104: 100 compressed bytes plus the 4-byte length before them.
    EXPECT_EQ(buildChunkIndex({100, 50}),
              Bytes({2, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 104, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(WdlTable, PackingKeepsEveryValue) {
    std::mt19937_64 random = fixedRandom();
    for (std::uint64_t size = 1; size < 90; ++size) {
        WdlTable table = WdlTable::unsolved(size);
        std::vector<WdlValue> values;
        for (std::uint64_t index = 0; index < size; ++index) {
            table.set(index, static_cast<WdlValue>(random() % 4));
            values.push_back(table.get(index) == WdlValue::Unknown ? WdlValue::Draw
                                                                   : table.get(index));
        }
        table.turnUnknownsToDraws();
        table.pack();
        // Five values share a byte, which works only with three possible values (3^5 = 243), so
        // the unknowns must be gone before pack. The sizes cover each possible filling of the last
        // byte.
        ASSERT_EQ(table.bytes.size(), (size + 4) / 5);
        for (std::uint64_t index = 0; index < size; ++index)
            ASSERT_EQ(table.get(index), values[index]) << size << " " << index;
    }
}

// A distance too long for a byte is shortened by an even number, because its parity carries the
// result: 254 becomes 252, not 253.
TEST(DtwByte, OverlongDistancesKeepTheirResult) {
    EXPECT_EQ(dtwDistanceOf(dtwByteOf(253)), 253);
    EXPECT_EQ(dtwDistanceOf(dtwByteOf(254)), 252);
    EXPECT_EQ(dtwDistanceOf(dtwByteOf(255)), 253);
}

// The payload is nothing but its 8-byte count. The first call even expects that count, so only the
// lack of data behind it can lead to the refusal.
TEST(TablePayload, AHugeCountIsRefusedBeforeAllocating) {
    constexpr std::uint64_t COUNT = std::uint64_t{1} << 60;
    Bytes payload;
    appendNumber(payload, COUNT);
    EXPECT_TRUE(decodeWdl(stored(payload), COUNT).empty());
    EXPECT_TRUE(decodeDtw(stored(payload), 992).empty());
}

TEST(MtcMap, FindsExactlyTheListedPositionsAfterStorage) {
    std::vector<std::uint64_t> indices;
    for (std::uint64_t n = 0; n < 20'000; ++n)
        indices.push_back(n * n * n * 1000);  // the gaps grow to 40 bits
    MtcMap map;
    map.emplace(9, IndexList(indices));
    // Position 1000 is in both lists and is expected to give 9, so the lower key wins. A value of
    // 0 means that a position is in no list.
    map.emplace(12, IndexList(std::vector<std::uint64_t>{7, 1000}));

    Bytes payload;
    ASSERT_TRUE(encodeMtc(map, appendingTo(payload)));
    const DecodedMtc decoded = decodeMtc(stored(payload));
    EXPECT_TRUE(decoded.whole);
    for (const std::uint64_t index : indices) {
        ASSERT_EQ(mtcValueOf(decoded.map, index), 9);
        ASSERT_EQ(mtcValueOf(decoded.map, index + 1), 0);
    }
    EXPECT_EQ(mtcValueOf(decoded.map, 7), 12);

    payload.insert(payload.end(), {0, 0});  // a match of distance 0, after the last list
    // A broken block discards the whole map, although the lists before the break were complete.
    EXPECT_THAT(decodeMtc(stored(payload)).map, IsEmpty());

    map.emplace(65536, IndexList(indices));
    EXPECT_FALSE(encodeMtc(map, appendingTo(payload)));
}

TEST(MtcMap, DamagedContentKeepsWhatCanBeRead) {
    Bytes content = {4, 0};
    const auto addList = [&content](std::uint16_t key, std::uint32_t count,
                                    std::initializer_list<std::uint64_t> indices) {
        appendNumber(content, key);
        appendNumber(content, count);
        for (const std::uint64_t index : indices)
            appendNumber(content, index);
    };
    addList(8, 1, {5});
    addList(8, 4, {6, 9, 2, 9});
    addList(9, 0xffffffff, {7});
    // The second list for key 8 replaces the first, is sorted and loses its duplicate 9. The list
    // for key 9 claims far more entries than follow, so it is dropped and whole turns false, but
    // key 8 stays.
    const auto [map, whole] = decodeMtc(stored(compressed(content)));
    EXPECT_FALSE(whole);
    ASSERT_EQ(map.size(), 1U);
    std::vector<std::uint64_t> listed;
    map.at(8).forEach([&listed](std::uint64_t index) { listed.push_back(index); });
    EXPECT_THAT(listed, ElementsAre(2, 6, 9));
}

}  // namespace
}  // namespace kavro
