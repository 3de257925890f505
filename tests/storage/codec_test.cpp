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
    for (const Case& c : cases)
        EXPECT_EQ(decompressBlock(c.block, out), c.size) << c.what;
}

TEST(ChunkStream, GivesBackWhatWentIn) {
    std::mt19937_64 random = fixedRandom();
    WorkerPool workers(3);
    for (const std::size_t size : {0, 1, 16384, 16385, 100000})
        for (const unsigned alphabet : {1, 2, 5, 256}) {
            Bytes data(size);
            for (std::uint8_t& byte : data)
                byte = static_cast<std::uint8_t>(random() % alphabet);
            Bytes stream;
            EXPECT_EQ(compressChunks(data, stream, workers).size(), (size + 16383) / 16384);

            Bytes decoded(size);
            EXPECT_TRUE(decompressChunks(stream, decoded));
            EXPECT_EQ(decoded, data);
            decoded.push_back(0);
            EXPECT_FALSE(decompressChunks(stream, decoded));
        }
}

TEST(ChunkStream, IndexHoldsTheOffsetOfEachChunk) {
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
        ASSERT_EQ(table.bytes.size(), (size + 4) / 5);
        for (std::uint64_t index = 0; index < size; ++index)
            ASSERT_EQ(table.get(index), values[index]) << size << " " << index;
    }
}

TEST(DtwByte, OverlongDistancesKeepTheirResult) {
    EXPECT_EQ(dtwDistanceOf(dtwByteOf(253)), 253);
    EXPECT_EQ(dtwDistanceOf(dtwByteOf(254)), 252);
    EXPECT_EQ(dtwDistanceOf(dtwByteOf(255)), 253);
}

TEST(TablePayload, AHugeCountIsRefusedBeforeAllocating) {
    constexpr std::uint64_t COUNT = std::uint64_t{1} << 60;
    Bytes payload;
    appendNumber(payload, COUNT);
    EXPECT_TRUE(decodeWdl(payload, COUNT).empty());
    EXPECT_TRUE(decodeDtw(payload, 992).empty());
}

TEST(MtcMap, FindsExactlyTheListedPositionsAfterStorage) {
    std::vector<std::uint64_t> squares;
    for (std::uint64_t n = 0; n < 3000; ++n)
        squares.push_back(n * n * 1000);
    MtcMap map;
    map.emplace(9, IndexList(squares));
    map.emplace(12, IndexList(std::vector<std::uint64_t>{7, 1000}));

    const MtcMap stored = decodeMtc(encodeMtc(map).value());
    for (const std::uint64_t index : squares) {
        ASSERT_EQ(mtcValueOf(stored, index), 9);
        ASSERT_EQ(mtcValueOf(stored, index + 1), 0);
    }
    EXPECT_EQ(mtcValueOf(stored, 7), 12);

    map.emplace(65536, IndexList(squares));
    EXPECT_FALSE(encodeMtc(map));
}

TEST(MtcMap, DamagedContentKeepsWhatCanBeRead) {
    Bytes content = {4, 0};
    const auto addList = [&content](std::uint16_t key, std::uint32_t count, std::uint64_t index) {
        appendNumber(content, key);
        appendNumber(content, count);
        appendNumber(content, index);
    };
    addList(8, 1, 5);
    addList(8, 1, 6);
    addList(9, 0xffffffff, 7);
    const MtcMap map = readMtcContent(content);
    EXPECT_EQ(map.size(), 1U);
    EXPECT_EQ(mtcValueOf(map, 5), 0);
    EXPECT_EQ(mtcValueOf(map, 6), 8);
}

}  // namespace
}  // namespace kavro
