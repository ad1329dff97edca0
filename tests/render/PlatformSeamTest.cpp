// The system calls behind the renderer's platform seam, on this system: what kind of file a
// name is, the names standard input and output go by, and reading what cannot seek. The
// command line meets these only through whole runs.
#include "platform/FileSystem.h"
#include "platform/StreamWav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
class PlatformSeam : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("velmo-platform-seam");
};
} // namespace

TEST_F (PlatformSeam, TheStandardStreamsNamesAreNoFileOfTheUsers)
{
    const auto in = file_system::standardInputName(), out = file_system::standardOutputName();
    EXPECT_NE (in, out);
    EXPECT_TRUE (file_system::isStandardInput (in));
    EXPECT_TRUE (file_system::isStandardOutput (out));
    EXPECT_FALSE (file_system::isStandardOutput (in));
    EXPECT_FALSE (file_system::isStandardInput (out));
    // A file the user calls "-" is a file like any other.
    const auto dash = folder.getChildFile ("-");
    EXPECT_FALSE (file_system::isStandardInput (dash));
    EXPECT_FALSE (file_system::isStandardOutput (dash));
}

#if ! JUCE_WINDOWS
TEST_F (PlatformSeam, EachKindOfNameIsToldApartAndOnlyAFileSeeks)
{
    const auto file = folder.getChildFile ("a.wav"), fifo = folder.getChildFile ("pipe"), missing = folder.getChildFile ("none");
    ASSERT_TRUE (file.replaceWithText ("x"));
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder.getChildFile ("link");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (file_system::kindOf (file), file_system::Kind::file);
    EXPECT_EQ (file_system::kindOf (link), file_system::Kind::file); // followed
    EXPECT_EQ (file_system::kindOf (folder), file_system::Kind::folder);
    EXPECT_EQ (file_system::kindOf (fifo), file_system::Kind::other);
    EXPECT_EQ (file_system::kindOf (missing), file_system::Kind::missing);
    EXPECT_TRUE (file_system::canSeek (file));
    EXPECT_FALSE (file_system::canSeek (fifo));
    EXPECT_FALSE (file_system::canSeek (folder));
    EXPECT_TRUE (file_system::sameFile (file, link));
    EXPECT_FALSE (file_system::sameFile (file, fifo));
}

namespace
{
/** A pipe whose write end a thread fills in pieces, with pauses, then closes. */
struct SlowPipe
{
    int ends[2] = { -1, -1 };
    std::thread writer;

    explicit SlowPipe (const std::string& content)
    {
        EXPECT_EQ (::pipe (ends), 0);
        writer = std::thread ([this, content] {
            for (size_t at = 0; at < content.size(); at += 1000)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                const auto piece = std::min<size_t> (1000, content.size() - at);
                EXPECT_EQ (::write (ends[1], content.data() + at, piece), static_cast<ssize_t> (piece));
            }
            ::close (ends[1]);
        });
    }
    ~SlowPipe() { writer.join(); }
};

std::string someBytes (size_t count)
{
    std::string bytes (count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char> ((i * 7919) & 0xff);
    return bytes;
}
} // namespace

TEST_F (PlatformSeam, AStreamReadsAllThatComesAndTakesNoWaitForTheEnd)
{
    // Left non-blocking, as a shell or another program may leave standard input: read must
    // wait for the bytes, not take "try again" for the end.
    for (const bool nonBlocking : { false, true })
    {
        SCOPED_TRACE (nonBlocking ? "non-blocking" : "blocking");
        const auto content = someBytes (10000);
        SlowPipe pipe (content);
        if (nonBlocking)
        {
            ASSERT_EQ (::fcntl (pipe.ends[0], F_SETFL, ::fcntl (pipe.ends[0], F_GETFL) | O_NONBLOCK), 0);
        }
        SequentialInput input (pipe.ends[0], true);
        std::string got (content.size() + 100, '\0');
        EXPECT_EQ (input.read (got.data(), static_cast<int> (got.size())), static_cast<int> (content.size()));
        got.resize (content.size());
        EXPECT_EQ (got, content);
        EXPECT_TRUE (input.isExhausted());
        EXPECT_EQ (input.getPosition(), static_cast<juce::int64> (content.size()));
        EXPECT_TRUE (input.readError().isEmpty());
        EXPECT_EQ (input.getTotalLength(), -1);
        EXPECT_FALSE (input.setPosition (0)); // a stream does not go back
    }
}

TEST_F (PlatformSeam, AReadThatFailsEndsTheStreamAndSaysWhy)
{
    // A folder opens for reading here, and every read of it fails.
    auto input = openSequentialInput (folder);
    ASSERT_NE (input, nullptr);
    char byte = 0;
    EXPECT_EQ (input->read (&byte, 1), 0);
    EXPECT_TRUE (input->isExhausted());
    EXPECT_TRUE (input->readError().isNotEmpty());
    EXPECT_EQ (openSequentialInput (folder.getChildFile ("none")), nullptr);
}

TEST_F (PlatformSeam, ANamedPipeOpensAndReadsInOrder)
{
    const auto fifo = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto content = someBytes (5000);
    std::thread writer ([&] {
        const int end = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
        EXPECT_GE (end, 0);
        EXPECT_EQ (::write (end, content.data(), content.size()), static_cast<ssize_t> (content.size()));
        ::close (end);
    });
    auto input = openSequentialInput (fifo); // waits for the writer, as a reader of a FIFO does
    ASSERT_NE (input, nullptr);
    std::string got (content.size() + 1, '\0');
    EXPECT_EQ (input->read (got.data(), static_cast<int> (got.size())), static_cast<int> (content.size()));
    got.resize (content.size());
    EXPECT_EQ (got, content);
    writer.join();
}
#endif
