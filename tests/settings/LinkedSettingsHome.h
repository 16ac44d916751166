#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

/** A home folder set up as a dotfiles manager sets one up: a folder on the way to the settings
    folder (".config/Kestro/Vantrel") is a link, and the settings file in it is a relative link to
    the file kept elsewhere, whose target means one file when taken from the real folder that holds
    the link and another (or none) when worked out from the link's path. Such other files belong
    to other programs. */
class LinkedSettingsHome
{
public:
    struct Entry
    {
        enum class Kind { folder, link, ours, theirs };

        Kind kind;
        const char* path;           ///< in the home; "{file}" stands for the settings file's name
        const char* linkText = "";  ///< a link's target, "{file}" as in the path
    };

    struct Layout
    {
        const char* name;
        std::vector<Entry> entries;
        const char* realFile;   ///< where the links really lead, in the home
    };

    static std::vector<Layout> layouts()
    {
        using K = Entry::Kind;

        return {
            // ~/.config is a link; the file leads three folders up from the real folder.
            { "ConfigFolderIsALink",
              { { K::folder, "dots/config/Kestro/Vantrel" }, { K::folder, "dots/store" }, { K::folder, "store" },
                { K::link, ".config", "dots/config" },
                { K::link, "dots/config/Kestro/Vantrel/{file}", "../../../store/{file}" },
                { K::ours, "dots/store/{file}" }, { K::theirs, "store/{file}" } },
              "dots/store/{file}" },
            // Where the link's path leads there is no folder at all.
            { "ConfigFolderIsALinkAndNothingWhereThePathLeads",
              { { K::folder, "dots/config/Kestro/Vantrel" }, { K::folder, "dots/store" },
                { K::link, ".config", "dots/config" },
                { K::link, "dots/config/Kestro/Vantrel/{file}", "../../../store/{file}" },
                { K::ours, "dots/store/{file}" } },
              "dots/store/{file}" },
            // The file is not there yet: it is made in the real folder.
            { "ConfigFolderIsALinkAndTheFileIsNotMadeYet",
              { { K::folder, "dots/config/Kestro/Vantrel" }, { K::folder, "dots/store" }, { K::folder, "store" },
                { K::link, ".config", "dots/config" },
                { K::link, "dots/config/Kestro/Vantrel/{file}", "../../../store/{file}" },
                { K::theirs, "store/other.xml" } },
              "dots/store/{file}" },
            // The program's own folder is the link.
            { "ProgramFolderIsALink",
              { { K::folder, ".config/Kestro/store" }, { K::folder, "dots/vantrel" }, { K::folder, "dots/store" },
                { K::link, ".config/Kestro/Vantrel", "../../dots/vantrel" },
                { K::link, "dots/vantrel/{file}", "../store/{file}" },
                { K::ours, "dots/store/{file}" }, { K::theirs, ".config/Kestro/store/{file}" } },
              "dots/store/{file}" },
            // A chain: the second link is reached through a linked folder too.
            { "ChainThroughLinkedFolders",
              { { K::folder, "dots/config/Kestro/Vantrel" }, { K::folder, "vault" }, { K::folder, "store" },
                { K::folder, "links" }, { K::folder, "dots/store" },
                { K::link, ".config", "dots/config" },
                { K::link, "dots/config/Kestro/Vantrel/{file}", "../../../links/{file}" },
                { K::link, "dots/links", "../vault" },
                { K::link, "vault/{file}", "../store/{file}" },
                { K::ours, "store/{file}" }, { K::theirs, "links/{file}" }, { K::theirs, "dots/store/{file}" } },
              "store/{file}" },
        };
    }

    /** Makes the layout in `homeFolder`, which must not exist yet; `ours` is the settings file's
        content. isMade tells whether all of it was made. */
    LinkedSettingsHome (const juce::File& homeFolder, const Layout& layout, const juce::String& fileName,
                        const juce::String& ours)
        : home (homeFolder), settingsFile (homeFolder.getChildFile (".config/Kestro/Vantrel/" + fileName)),
          realFile (homeFolder.getChildFile (juce::String (layout.realFile).replace ("{file}", fileName))),
          realFilePath (_relative (realFile))
    {
        isMade = home.createDirectory().wasOk();

        for (const auto& entry : layout.entries)
        {
            const auto at = home.getChildFile (juce::String (entry.path).replace ("{file}", fileName));

            switch (entry.kind)
            {
                case Entry::Kind::folder: isMade = isMade && at.createDirectory().wasOk(); break;
                case Entry::Kind::ours:   isMade = isMade && at.replaceWithText (ours); break;
                case Entry::Kind::theirs: isMade = isMade && at.replaceWithText ("another program's file"); break;
                case Entry::Kind::link:
                    isMade = isMade && ::symlink (juce::String (entry.linkText).replace ("{file}", fileName).toRawUTF8(),
                                           at.getFullPathName().toRawUTF8()) == 0;
                    break;
            }
        }
    }

    /** Everything in the home but the real file, no link followed: "folder", "link <target>" or
        "file <content>" by path. */
    std::map<std::string, std::string> everythingButTheRealFile() const
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> found;

        for (const auto& item : fs::recursive_directory_iterator (home.getFullPathName().toStdString()))
        {
            const auto file = juce::File (juce::String (item.path().string()));
            const auto path = _relative (file);

            if (path == realFilePath)
                continue;

            if (item.is_symlink())
                found[path] = "link " + fs::read_symlink (item.path()).string();
            else if (item.is_directory())
                found[path] = "folder";
            else
                found[path] = "file " + file.loadFileAsString().toStdString();
        }

        return found;
    }

    const juce::File home;
    const juce::File settingsFile;   ///< where the program looks: .config/Kestro/Vantrel/<name>
    const juce::File realFile;       ///< the file it reads through the links
    bool isMade = false;

private:
    std::string _relative (const juce::File& file) const { return file.getRelativePathFrom (home).toStdString(); }

    const std::string realFilePath;
};

inline void PrintTo (const LinkedSettingsHome::Layout& layout, std::ostream* os)
{
    *os << layout.name;
}
