#pragma once

#include "platform/NativeName.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

/**
    The system calls the renderer makes on files, pipes and the console, one body per system
    (FileSystemPosix.cpp, FileSystemWindows.cpp), so that the rules built on them (OutputFile,
    StreamWav, the progress bar) are written once. Every call reports the system's own error
    number (errno, or GetLastError()), which describe() puts in words.
*/
namespace file_system
{
#if JUCE_WINDOWS
using Handle = void*;
#else
using Handle = int;
#endif
/** No file: what a failed open returns. */
Handle noHandle() noexcept;

using Error = int; // 0: none
Error lastError() noexcept;
juce::String describe (Error error);
/** The reader at the other end of a pipe went away. */
bool isClosedPipe (Error error) noexcept;

//==============================================================================
// Standard input, output and error.

enum class StandardStream
{
    input,
    output,
    error
};
/** Run first, before anything opens a file: a standard stream the program was started without
    (closed) is held on the null device, so that no descriptor the program opens itself (the
    framework's message socket, a file) takes its number and is then read or written as that
    stream. Which were closed is kept for wasClosed(). */
void holdClosedStandardStreams() noexcept;
/** Whether the program was started with this stream closed: using it is an error. */
bool wasClosed (StandardStream stream) noexcept;

/** What "-" names on the command line: standard input as an input, standard output as an
    output. Names no file of the user's can have, so they pass through as files do. */
juce::File standardInputName();
juce::File standardOutputName();
inline bool isStandardInput (const juce::File& file) { return file == standardInputName(); }
inline bool isStandardOutput (const juce::File& file) { return file == standardOutputName(); }

//==============================================================================
// Reading in order: standard input, pipes, anything that cannot seek.

Handle standardInput() noexcept;
/** Opened for reading in order, or noHandle() with lastError(). */
Handle openForReadingInOrder (const juce::File& file);
/** Whether the file is a regular file, which readers may move around in; a pipe or a device is not. */
bool canSeek (const juce::File& file);
/** Reads up to size bytes: the count, 0 at the end, or -1 with error set. An interrupted read
    is retried and a handle left non-blocking is waited on, so -1 is a real failure. */
long readSome (Handle handle, void* destination, size_t size, Error& error) noexcept;

//==============================================================================
// Writing.

/** Standard output, for writing, in binary; noHandle() with error set if it cannot be. */
Handle duplicateStandardOutput (Error& error);
Handle standardOutput() noexcept;
/** Creates a new file that must not exist yet; noHandle() and error set otherwise. */
Handle createNew (const juce::File& file, Error& error);
bool isAlreadyThere (Error error) noexcept;
/** Opens an existing file that is no regular file (a device) to write where it is. */
Handle openInPlace (const juce::File& file, Error& error);
/** Writes all of it, retrying when interrupted: 0, or the error. */
Error writeAll (Handle handle, const char* data, size_t size) noexcept;
Error seek (Handle handle, juce::int64 position) noexcept;
/** Puts what was written on the disk. */
Error sync (Handle handle) noexcept;
Error close (Handle handle) noexcept;

//==============================================================================
// Files as a whole.

enum class Kind
{
    missing,
    file,
    folder,
    other // a device, a pipe
};
Kind kindOf (const juce::File& file); // links followed
inline bool isFile (const juce::File& file) { return kindOf (file) == Kind::file; }
inline bool isFolder (const juce::File& file) { return kindOf (file) == Kind::folder; }
inline bool exists (const juce::File& file) { return kindOf (file) != Kind::missing; }

/** Creates one folder whose parent exists (one there already is no failure): an empty string,
    or the reason. */
juce::String makeOneFolder (const juce::File& folder);

/** Creates a folder and any missing parents: an empty string, or the reason. */
juce::String createFolder (const juce::File& folder);

/** The files an input argument names. On Linux the shell has expanded its wildcards already.
    On Windows, where the shell leaves them to the program, `*` and `?` in the name's last part
    are matched against that folder's files (not its folders, nor hidden or system files),
    without regard to case, and the matches come sorted by name. A name without wildcards, or
    one that matches nothing, is itself (and fails to open as any missing file does). */
juce::Array<juce::File> filesMatching (const juce::File& named);

/** A stream that reads a file and can seek, or nullptr. */
std::unique_ptr<juce::InputStream> openForReading (const juce::File& file);

/** A whole file's bytes, or false. */
bool loadWhole (const juce::File& file, juce::MemoryBlock& into);

/** The file a write to this path lands in: a symbolic link is followed (even to a file not
    there yet), so the link stays and its target is replaced, as cp and sox do. */
juce::File writeDestination (const juce::File& target);

/** 0, or why the user could not write this existing file in place (a read-only file is
    refused, as cp and sox refuse it, although replacing it needs only its folder). */
Error mayReplace (const juce::File& existing);

/** Gives a new file what the file it replaces had and the user may give it: owner, group and
    permissions where the system has them. */
void keepAttributes (Handle newFile, const juce::File& replaced);

/** Puts the new file in place of the target in one step, flushed through: 0, or the error. */
Error replace (const juce::File& newFile, const juce::File& target);
void remove (const juce::File& file) noexcept;
/** Makes a replace in this folder survive a crash, where the system needs that. */
Error syncFolder (const juce::File& folder);

/** What two names of one file share and no two files do: the file's identity (device and
    inode, or volume and file index) when it exists, else its path with every link and ./..
    resolved (case folded where the system folds it). One call costs a few system calls, so a
    batch compares its names by these keys, once each. */
std::string identityKey (const juce::File& file);

/** Whether two names lead to one file: their identity keys are equal. */
inline bool sameFile (const juce::File& a, const juce::File& b) { return identityKey (a) == identityKey (b); }

//==============================================================================
/** Text with its lines ended as the system's consoles and text files end them: LF on Linux,
    CR LF on Windows (standard output is binary there, for the audio, so nothing adds the CR). */
juce::String withLineEnds (const juce::String& text);

/** Whether standard error is a terminal, on which the progress bar is drawn. */
bool standardErrorIsTerminal();
/** What rubs out the current line of a terminal. */
const char* eraseLine() noexcept;
} // namespace file_system
