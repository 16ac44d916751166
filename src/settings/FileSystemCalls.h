#pragma once

/** The calls by which SettingsFileWriter makes a new file last and puts it in the old one's
    place, behind an interface so that a test can see their order, or have one fail as a full
    disk or a network file system may. Each means what the system call of the same name means;
    this class makes those calls themselves, and a test overrides what it watches.

    Keeps no state; any thread may use getSystem(). */
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;

    /** The system's own calls. */
    static FileSystemCalls& getSystem();

    virtual int fsync (int fd);
    virtual int close (int fd);
    virtual int renameat (int fromFolder, const char* fromName, int toFolder, const char* toName);
};
