/*
 * Drives the texture handler's slots through a subclass whose partitions append lines to a shared
 * log, so a test can compare the exact sequence of calls with the one it expects. Definitions,
 * downloads, selections and draws go in through the handler; creation, finishing and destruction
 * come back as log lines. A partition carries a number drawn from a counter when it is made, which
 * tells a replaced partition from its successor in the same slot. Taking the log also empties it,
 * so an expectation covers just the calls since the previous take.
 */
#include "capture/TexHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/TestFiles.h"

namespace ostrake {
namespace {

using EventLog = std::vector<std::string>;

// Partitions that log what happens to them, named by the order of their creation. The log
// outlives the handler.
class CLoggingHandler : public CTexHandler {
public:
    class CPartition : public CTexPartition {
    public:
        CPartition(EventLog& log, int id) : m_log(log), m_id(id) {}
        ~CPartition() override { Log("destroyed"); }
        // Returning true lets a test tell a draw that reached a partition from one the handler
        // dropped. The vertices are not read, which is why the tests can pass nullptr for them.
        bool AddPrimitive(int count, const TexVertex* /*vertices*/) override {
            Log("primitive " + std::to_string(count));
            return true;
        }
        void Finish() override { Log("finished"); }
        void Log(const std::string& what) const {
            m_log.push_back("#" + std::to_string(m_id) + " " + what);
        }

    private:
        EventLog& m_log;  // the handler is gone when its partitions are destroyed
        int m_id;
    };

    explicit CLoggingHandler(EventLog& log, std::string folder = "")
        : m_log(log), m_folder(std::move(folder)) {}
    ~CLoggingHandler() override = default;

    std::unique_ptr<CTexPartition> CreatePartition(int format, int width, int height,
                                                   int /*extra*/) override {
        // The counter is read here and advanced only in the return statement, so the logged number
        // and the partition's own number agree.
        m_log.push_back("create #" + std::to_string(m_created) + " " + std::to_string(format) +
                        " " + std::to_string(width) + "x" + std::to_string(height));
        return std::make_unique<CPartition>(m_log, m_created++);
    }
    void OnDownload(CTexPartition& partition, const Md5Digest& digest,
                    const std::uint8_t* pixels) override {
        // The cast holds because CreatePartition makes nothing but CPartition. Only the first byte
        // of the digest and of the pixels is logged: kDigest and kPixels give "download 9 4".
        static_cast<CPartition&>(partition).Log("download " + std::to_string(digest[0]) + " " +
                                                std::to_string(pixels[0]));
    }
    std::string GetFolder() const override {
        ++m_folderCalls;
        return m_folder;
    }

    // The exchange empties the vector the test itself owns, as m_log is a reference to it.
    EventLog TakeLog() { return std::exchange(m_log, {}); }

    EventLog& m_log;
    std::string m_folder;
    // Mutable because GetFolder is const but still has to count its calls.
    mutable int m_folderCalls = 0;
    int m_created = 0;
};

const Md5Digest kDigest = {9};
const std::uint8_t kPixels[1] = {4};

TEST(TexHandlerTest, RedefiningASlotFinishesAndDestroysItsPartitionFirst) {
    EventLog log;
    CLoggingHandler handler(log);
    handler.CreateTexture(3, TEX_FORMAT_P8, 256, 256, 0);
    // The old partition must be finished and destroyed before the new one is created, even though
    // only the size changes.
    handler.CreateTexture(3, TEX_FORMAT_P8, 64, 32, 0);
    EXPECT_EQ(handler.TakeLog(), (EventLog{"create #0 5 256x256", "#0 finished", "#0 destroyed",
                                           "create #1 5 64x32"}));
    handler.Download(3, kDigest, kPixels);
    EXPECT_EQ(handler.TakeLog(), EventLog{"#1 download 9 4"});
}

TEST(TexHandlerTest, OtherFormatsLeaveTheSlotEmpty) {
    EventLog log;
    CLoggingHandler handler(log);
    handler.CreateTexture(2, TEX_FORMAT_P8, 256, 256, 0);
    // Format 4 gets no partition, yet the definition still ends the one that slot 2 held.
    handler.CreateTexture(2, 4, 256, 256, 0);
    EXPECT_EQ(handler.TakeLog(), (EventLog{"create #0 5 256x256", "#0 finished", "#0 destroyed"}));
    handler.Download(2, kDigest, kPixels);
    handler.Select(2);
    EXPECT_FALSE(handler.DrawPrimitive(2, nullptr));
    EXPECT_TRUE(handler.TakeLog().empty());
}

TEST(TexHandlerTest, SlotsFrom1024OnAreIgnored) {
    EventLog log;
    CLoggingHandler handler(log);
    // 1023 is the last slot accepted. The definition and the download for 1024 must leave no log
    // line.
    handler.CreateTexture(1023, TEX_FORMAT_P8, 256, 256, 0);
    handler.CreateTexture(1024, TEX_FORMAT_P8, 256, 256, 0);
    handler.Download(1024, kDigest, kPixels);
    EXPECT_EQ(handler.TakeLog(), EventLog{"create #0 5 256x256"});

    handler.Select(1023);
    EXPECT_TRUE(handler.DrawPrimitive(2, nullptr));
    handler.Select(1024);  // clears the selection
    EXPECT_FALSE(handler.DrawPrimitive(2, nullptr));
    EXPECT_EQ(handler.TakeLog(), EventLog{"#0 primitive 2"});
}

TEST(TexHandlerTest, RedefiningTheSelectedSlotClearsTheSelection) {
    EventLog log;
    CLoggingHandler handler(log);
    handler.CreateTexture(7, TEX_FORMAT_P8, 256, 256, 0);
    handler.Select(7);
    handler.CreateTexture(7, TEX_FORMAT_P8, 256, 256, 0);
    // Drops the lines of the two definitions, so the emptiness check below concerns the draw
    // alone.
    handler.TakeLog();
    EXPECT_FALSE(handler.DrawPrimitive(2, nullptr));
    EXPECT_TRUE(handler.TakeLog().empty());
    // Selecting the slot again reaches its current partition, which is #1 and not the finished #0.
    handler.Select(7);
    EXPECT_TRUE(handler.DrawPrimitive(3, nullptr));
    EXPECT_EQ(handler.TakeLog(), EventLog{"#1 primitive 3"});
}

TEST(TexHandlerTest, EmptySlotsTakeNothing) {
    EventLog log;
    CLoggingHandler handler(log);
    handler.Download(0, kDigest, kPixels);
    EXPECT_FALSE(handler.DrawPrimitive(2, nullptr));  // nothing selected yet
    handler.Select(0);
    EXPECT_FALSE(handler.DrawPrimitive(2, nullptr));
    EXPECT_TRUE(handler.TakeLog().empty());
}

TEST(TexHandlerTest, DestructionSkipsFinish) {
    EventLog log;
    {
        CLoggingHandler handler(log);
        handler.CreateTexture(0, TEX_FORMAT_P8, 256, 256, 0);
        handler.CreateTexture(5, TEX_FORMAT_P8, 256, 256, 0);
        handler.TakeLog();
    }
    // The handler is gone, so the vector is read directly. No "finished" line appears, and slot 0
    // goes before slot 5.
    EXPECT_EQ(log, (EventLog{"#0 destroyed", "#1 destroyed"}));
}

TEST(TexHandlerTest, PackModelIsReadOnceOnFirstUse) {
    test::CTempDir dir;
    EventLog log;
    CLoggingHandler handler(log, dir.Path());
    EXPECT_EQ(handler.m_folderCalls, 0);
    CMappingFile& first = handler.GetMappingFile();
    CMappingFile& second = handler.GetMappingFile();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(handler.m_folderCalls, 1);
    // With nothing in the folder, a digest leads to the subfolder named by its own key.
    EXPECT_EQ(first.GetPageFolder(kDigest), dir / CMappingFile::KeyFromDigest(kDigest));
}

}  // namespace
}  // namespace ostrake
