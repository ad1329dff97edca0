#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

/**
    Every file velmo-render writes goes through here: the audio outputs, the picture, the JSON
    report and the demo's files.

    Before anything is written, checkOutputs() makes sure no output is an input or another
    output, by any name. Then each file is written by an OutputFile: into a hidden file in the
    target's folder, flushed and checked, synced, and renamed over the target in one step, so the
    target is either the complete new file or untouched. Any failure is one line naming the file
    and the cause, and the hidden file is removed. Standard output and devices are written in
    place: there is no file there to keep safe.
*/
namespace output_files
{
/** Why these outputs cannot be written (one line), or nothing. An output clashes when it is
    the same file as an input (by name, ./.., symbolic or hard link) or as another output. */
std::optional<juce::String> checkOutputs (const std::vector<juce::File>& inputs, const std::vector<juce::File>& outputs);

/** Whether a write met a closed pipe (EPIPE): the program reading standard output stopped. */
bool pipeClosed();

/** Writes text to standard output as a whole, through write(2) as the audio goes, retrying when
    interrupted. On a failure (a closed pipe, a full disk) it keeps the reason, writes nothing
    more, and returns false. Thread-safe. */
bool writeStandardOutput (const juce::String& text);

/** Why standard output could not be written, or nothing. */
juce::String standardOutputProblem();

/** Writes a whole text file through an OutputFile: an empty string, or the one-line reason. */
juce::String writeText (const juce::File& target, const juce::String& text);
} // namespace output_files

class OutputFile
{
public:
    /** Nothing is created until open(). */
    explicit OutputFile (const juce::File& target);

    /** Removes the hidden file unless commit() put it in place. */
    ~OutputFile();

    /** Creates the hidden file (and the target's folder). An empty string, or why not. */
    juce::String open();

    /** Where the content goes. Every failure is remembered and reported by commit(). */
    juce::OutputStream& stream();

    /** A stream that writes into stream() without owning it, for writers that take ownership
        of theirs (the audio format writers write their headers as they are deleted, and this
        file must outlive that to check it). */
    std::unique_ptr<juce::OutputStream> borrowStream();

    /** Flushes, checks, syncs and renames the hidden file over the target, then syncs the folder.
        An empty string, or the one-line reason (the target is then untouched). */
    juce::String commit();

    /** Removes the hidden file; the target stays as it was. */
    void discard();

    /** The first failure so far, or an empty string. */
    juce::String failure() const;

    /** Hidden files of this target's name that open() found already there and went round (left
        by a render that was killed, or being written by another one): their names. */
    juce::StringArray hiddenFilesFound() const;

private:
    class Stream;

    juce::File target;
    std::unique_ptr<Stream> file;
    juce::StringArray otherHiddenFiles;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};
