// globalconfig.xml: reading the automatic-update switch, writing it back without losing what
// else the file holds, and the round trip through the application's start-up and shutdown.

#include "MessagePump.h"
#include "QuietApplication.h"
#include "VirtualDeviceRegistry.h"

#include "app/GlobalConfigFile.h"
#include "app/MainWindow.h"
#include "audio/StandaloneProcessor.h"
#include "settings/FifoReleaser.h"
#include "settings/HostileXmlInputs.h"
#include "settings/LinkedSettingsHome.h"
#include "settings/StrictXmlReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace
{
// Every test gets its own temporary folder, removed with all it holds when the test ends. The
// settings file sits two folders below it, so neither folder exists until something creates it.
class GlobalConfig : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name; the constructor turns that name into the
    // directory, so every test starts from an empty folder.
    GlobalConfig() { folder.createDirectory(); }
    ~GlobalConfig() override { folder.deleteRecursively(); }

    // Makes the missing parent folders first, so text can be put at the fixed path before any
    // write of the program has made them.
    juce::File writeFile (const juce::String& content)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    // Uses the framework's lenient parser rather than StrictXmlReader, and gives null for a
    // missing file or text that is not XML.
    std::unique_ptr<juce::XmlElement> parsed() const { return juce::XmlDocument::parse (file); }

    const juce::File folder { juce::File::createTempFile ("kestro-globalconfig") };
    const juce::File file { folder.getChildFile ("Kestro/Vantrel/globalconfig.xml") };
};

// One attribute text and the boolean that reading it must give.
struct EnabledCase
{
    const char* value;
    bool expected;
};

class GlobalConfigValues : public GlobalConfig,
                                 public ::testing::WithParamInterface<EnabledCase>
{
};
} // namespace

// The default passed is the opposite of the expected value, so a read that ignored the attribute
// fails. For example, "2" expects false, so the default is true, and a fallback would wrongly
// return true.
TEST_P (GlobalConfigValues, EnabledReadsByTheFrameworksBooleanRule)
{
    writeFile (juce::String ("<Root><AutoUpdateCheck enabled=\"") + GetParam().value + "\"/></Root>");
    EXPECT_EQ (GlobalConfigFile::read (file, ! GetParam().expected), GetParam().expected) << GetParam().value;
}

// The cases fit a rule that looks at the first non-space character. "y" and " 1" read true, while
// "2" and an empty value read false.
INSTANTIATE_TEST_SUITE_P (GlobalConfigEnabledValues, GlobalConfigValues,
                          ::testing::Values (EnabledCase { "1", true }, EnabledCase { "yes", true }, EnabledCase { "True", true },
                                             EnabledCase { "y", true }, EnabledCase { " 1", true }, EnabledCase { "0", false },
                                             EnabledCase { "no", false }, EnabledCase { "false", false }, EnabledCase { "2", false },
                                             EnabledCase { "", false }));

// Each case without a usable switch returns the default passed in. An AutoUpdateCheck element
// whose "enabled" is absent, or spelt in another case, reads false rather than the default.
TEST_F (GlobalConfig, ReadKeepsTheSwitchWithoutAUsableFileAndTurnsItOffWithoutTheAttribute)
{
    EXPECT_TRUE (GlobalConfigFile::read (file, true)) << "no file";
    EXPECT_FALSE (GlobalConfigFile::read (file, false)) << "no file";

    // A directory made at the file's own path. It is removed again before writeFile, which needs
    // the path free.
    file.createDirectory();
    EXPECT_TRUE (GlobalConfigFile::read (file, true)) << "a folder at the file's path";
    file.deleteRecursively();

    writeFile ("not xml at all");
    EXPECT_TRUE (GlobalConfigFile::read (file, true));

    writeFile ("<Root><Other enabled=\"0\"/></Root>");
    EXPECT_TRUE (GlobalConfigFile::read (file, true)) << "no AutoUpdateCheck";

    writeFile ("<Root><AutoUpdateCheck/></Root>");
    EXPECT_FALSE (GlobalConfigFile::read (file, true)) << "AutoUpdateCheck without enabled";

    writeFile ("<Root><AutoUpdateCheck Enabled=\"1\"/></Root>");
    EXPECT_FALSE (GlobalConfigFile::read (file, true)) << "the attribute name must match exactly";

    // juce::File() has an empty path. The read must fall back to the default instead of failing.
    EXPECT_TRUE (GlobalConfigFile::read (juce::File(), true)) << "empty path";
}

// The parent folders do not exist yet, so the write must create both levels as well as a new
// document with the program's own root and a UTF-8 declaration.
TEST_F (GlobalConfig, FirstWriteCreatesTheFoldersAndANewRoot)
{
    ASSERT_FALSE (file.getParentDirectory().exists());
    EXPECT_TRUE (GlobalConfigFile::write (file, false));

    const auto root = parsed();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "KestroVantrelStandalone");
    ASSERT_EQ (root->getNumChildElements(), 1);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "AutoUpdateCheck");
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("enabled"), "0");
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // This second write reads the file the first one made, so it also covers changing an existing
    // switch.
    EXPECT_TRUE (GlobalConfigFile::write (file, true));
    EXPECT_EQ (parsed()->getChildElement (0)->getStringAttribute ("enabled"), "1");
    EXPECT_TRUE (GlobalConfigFile::read (file, false));
}

// A lowercase autoupdatecheck comes before the exact-case one. Only that first element is changed:
// its tag case stays, and "enabled" stays second of its three attributes. So the write matches the
// tag regardless of case and stops at the first match.
TEST_F (GlobalConfig, WriteUpdatesTheFirstSwitchInPlaceAndKeepsEverythingElse)
{
    writeFile ("<Settings version=\"3\"><First a=\"1\">text</First>"
               "<autoupdatecheck note=\"x\" enabled=\"yes\" other=\"y\"/>"
               "<AutoUpdateCheck enabled=\"1\"/><Last/></Settings>");
    // Reading first makes sure the write is checked against a file that the read accepted.
    ASSERT_TRUE (GlobalConfigFile::read (file, false));
    ASSERT_TRUE (GlobalConfigFile::write (file, false));

    const auto root = parsed();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Settings");
    EXPECT_EQ (root->getStringAttribute ("version"), "3");
    ASSERT_EQ (root->getNumChildElements(), 4);
    EXPECT_EQ (root->getChildElement (0)->getAllSubText(), "text");

    auto* first = root->getChildElement (1);
    EXPECT_EQ (first->getTagName(), "autoupdatecheck") << "the tag is not rewritten";
    ASSERT_EQ (first->getNumAttributes(), 3);
    EXPECT_EQ (first->getAttributeName (1), "enabled") << "the attribute keeps its place";
    EXPECT_EQ (first->getStringAttribute ("enabled"), "0");
    EXPECT_EQ (root->getChildElement (2)->getStringAttribute ("enabled"), "1") << "a second switch stays as it was";
    EXPECT_EQ (root->getChildElement (3)->getTagName(), "Last");
}

// A root without the switch gets it appended after its last child. A file that is not XML is
// replaced by a fresh document with the program's root.
TEST_F (GlobalConfig, WriteAppendsAMissingSwitchAndReplacesAFileThatIsNotXml)
{
    writeFile ("<Other><A/><B/></Other>");
    ASSERT_TRUE (GlobalConfigFile::write (file, true));
    auto root = parsed();
    ASSERT_EQ (root->getNumChildElements(), 3);
    EXPECT_EQ (root->getChildElement (2)->getTagName(), "AutoUpdateCheck");
    EXPECT_EQ (root->getChildElement (2)->getStringAttribute ("enabled"), "1");

    writeFile ("this is no XML");
    ASSERT_TRUE (GlobalConfigFile::write (file, true));
    root = parsed();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "KestroVantrelStandalone");
}

// &#13; is a carriage return given as a character reference, in both an attribute and text. It
// must come back as \r after two writes, next to a CR LF pair and a bare \n. An XML parser turns
// raw line breaks into \n, so a CR written raw by the first write would be lost when the second
// write reads it.
TEST_F (GlobalConfig, WritesBackTheCarriageReturnsItRead)
{
    writeFile ("<Root note=\"a&#13;b\"><Text>line&#13;end&#13;&#10;next\nlast</Text><AutoUpdateCheck enabled=\"1\"/></Root>");

    // The second write reads what the first one wrote.
    ASSERT_TRUE (GlobalConfigFile::write (file, false));
    ASSERT_TRUE (GlobalConfigFile::write (file, true));

    // Read back with the same strict reader whose limits the program applies.
    const auto root = StrictXmlReader::readFile (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("note"), "a\rb");
    EXPECT_EQ (root->getChildByName ("Text")->getAllSubText(), "line\rend\r\nnext\nlast");
    EXPECT_EQ (root->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "1");
}

namespace
{
// The whole file as raw bytes, with any byte-order mark and carriage returns, so comparisons are
// byte-exact. A missing file gives an empty string.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

// name labels the case, before is the file's content, enabled is the value written, and after is
// the exact content expected.
struct KeptBytesCase
{
    const char* name;
    const char* before;
    bool enabled;
    const char* after;
};

// On failure gtest prints only the case name, not the raw bytes with their control characters.
void PrintTo (const KeptBytesCase& value, std::ostream* os) { *os << value.name; }

class GlobalConfigKeptBytes : public GlobalConfig,
                              public ::testing::WithParamInterface<KeptBytesCase>
{
};
} // namespace

// Only the switch changes: comments, instructions, layout, quotes and the byte-order mark stay.
TEST_P (GlobalConfigKeptBytes, WriteChangesNoOtherByte)
{
    // Each case writes the same value twice. The first write must give exactly "after"; the second
    // must leave those bytes unchanged.
    const auto& saved = GetParam();
    file.getParentDirectory().createDirectory();
    // None of the case strings holds a NUL, so strlen covers every byte, the byte-order mark
    // included.
    ASSERT_TRUE (file.replaceWithData (saved.before, std::strlen (saved.before)));

    ASSERT_TRUE (GlobalConfigFile::write (file, saved.enabled));
    EXPECT_EQ (bytesOf (file), std::string (saved.after));
    // The opposite default makes the read depend on the switch just written.
    EXPECT_EQ (GlobalConfigFile::read (file, ! saved.enabled), saved.enabled);

    ASSERT_TRUE (GlobalConfigFile::write (file, saved.enabled));
    EXPECT_EQ (bytesOf (file), std::string (saved.after)) << "a second write changes nothing";
}

// The cases show only the value's text changing. Single quotes, the spaces around "=" and the
// element's other attributes are kept. A missing attribute goes after the last attribute, before
// the space and "/>". An appended switch copies the children's indentation and CR LF line ends,
// goes straight before the closing tag after text (whose bare ">" must not end anything), and
// turns an empty-element root into an open and close pair.
INSTANTIATE_TEST_SUITE_P (GlobalConfig, GlobalConfigKeptBytes,
    ::testing::Values (
        KeptBytesCase { "CommentsInstructionsAndLayout",
                        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n<Root>\n\t<?app x?>\n"
                        "\t<AutoUpdateCheck  enabled = 'yes'\tother=\"&#13;\"/>\n</Root>\n<!-- after -->\n",
                        false,
                        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n<Root>\n\t<?app x?>\n"
                        "\t<AutoUpdateCheck  enabled = '0'\tother=\"&#13;\"/>\n</Root>\n<!-- after -->\n" },
        KeptBytesCase { "SecondChildInTheFrameworksLayout",
                        "<R>\r\n  <A>t</A>\r\n  <AutoUpdateCheck enabled=\"1\"></AutoUpdateCheck>\r\n</R>\r\n", false,
                        "<R>\r\n  <A>t</A>\r\n  <AutoUpdateCheck enabled=\"0\"></AutoUpdateCheck>\r\n</R>\r\n" },
        KeptBytesCase { "AttributeAddedLast", "<R><autoupdatecheck a=\"1\"  /></R>", true,
                        "<R><autoupdatecheck a=\"1\" enabled=\"1\"  /></R>" },
        KeptBytesCase { "SwitchAppendedOnALineOfItsOwn", "<R>\r\n  <A/>\r\n</R>\r\n", true,
                        "<R>\r\n  <A/>\r\n  <AutoUpdateCheck enabled=\"1\"/>\r\n</R>\r\n" },
        KeptBytesCase { "SwitchAppendedAfterText", "<R><A/>a > b\n</R>", false,
                        "<R><A/>a > b\n<AutoUpdateCheck enabled=\"0\"/></R>" },
        KeptBytesCase { "EmptyRoot", "<R x='1' />", true, "<R x='1' ><AutoUpdateCheck enabled=\"1\"/></R>" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The reader's limits hold for what the program writes: a deep or large file keeps its size, and
// a file the switch would push past the size limit is not written at all.
TEST_F (GlobalConfig, AFileTheReaderTookIsTakenAgainAfterTheWrite)
{
    // R is depth 1. The loops nest defaultMaxDepth - 2 elements named a inside it, so the deepest
    // one sits at depth defaultMaxDepth - 1, which the reader is asserted to accept.
    std::string deep = "<R><AutoUpdateCheck enabled=\"1\"/>";
    for (int level = 2; level < StrictXmlReader::defaultMaxDepth; ++level)
        deep += "<a>";
    for (int level = 2; level < StrictXmlReader::defaultMaxDepth; ++level)
        deep += "</a>";
    deep += "</R>";

    // Each "<a/>\n" adds 5 bytes, and the loop stops once size + 5 reaches maxFileBytes - 2. That
    // leaves the size between maxFileBytes - 7 and maxFileBytes - 3, so with "</R>" the file is at
    // most maxFileBytes. Writing "0" over "yes" then shrinks it by 2 bytes.
    std::string large = "<R>\n<AutoUpdateCheck enabled=\"yes\"/>\n";
    while (large.size() + 5 < (size_t) StrictXmlReader::maxFileBytes - 2)
        large += "<a/>\n";
    large += "</R>";

    // An ASSERT inside a lambda only returns from the lambda. A failed write ends this call, not
    // the test.
    const auto writeBytes = [this] (const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.data(), bytes.size()));
    };

    // For both documents, the write of false must not grow the file, must stay readable by the
    // strict reader, and must read back as false even with a default of true.
    for (const auto* document : { &deep, &large })
    {
        writeBytes (*document);
        ASSERT_NE (StrictXmlReader::readFile (file), nullptr);
        ASSERT_TRUE (GlobalConfigFile::write (file, false));
        EXPECT_LE (file.getSize(), (juce::int64) document->size());
        EXPECT_NE (StrictXmlReader::readFile (file), nullptr);
        EXPECT_FALSE (GlobalConfigFile::read (file, true));
    }

    // Exactly at the limit and without a switch: there is no room for one.
    const auto full = "<R>" + std::string ((size_t) StrictXmlReader::maxFileBytes - 7, ' ') + "</R>";
    // "<R>" is 3 bytes and "</R>" is 4, so with maxFileBytes - 7 spaces the file is exactly
    // maxFileBytes long. Any added switch would pass the limit, so the write must fail and leave
    // every byte as it was.
    writeBytes (full);
    EXPECT_FALSE (GlobalConfigFile::write (file, false));
    EXPECT_EQ (bytesOf (file), full);
    EXPECT_NE (StrictXmlReader::readFile (file), nullptr);
}

// Settings kept in a folder of dotfiles: the file the link names is written, the link stays.
TEST_F (GlobalConfig, WritesThroughALinkAndKeepsIt)
{
    // The real content lives outside the settings folder. The settings path is made a symbolic
    // link to it below.
    const auto kept = folder.getChildFile ("dotfiles/kestro-global.xml");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory() && kept.replaceWithText ("<Mine><!-- mine --><AutoUpdateCheck enabled=\"1\"/></Mine>"));
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.createSymbolicLink (file, true));

    // The read follows the link. The write must change only the target's content. The settings
    // folder must still hold just the link: no temporary or set-aside file is left beside it.
    EXPECT_TRUE (GlobalConfigFile::read (file, false));
    ASSERT_TRUE (GlobalConfigFile::write (file, false));

    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (file.getLinkedTarget(), kept);
    EXPECT_EQ (bytesOf (kept), "<Mine><!-- mine --><AutoUpdateCheck enabled=\"0\"/></Mine>");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

namespace
{
// One case per layout that LinkedSettingsHome offers.
class GlobalConfigLinkedFolder : public GlobalConfig,
                                 public ::testing::WithParamInterface<LinkedSettingsHome::Layout>
{
};
} // namespace

// Settings kept by a dotfiles manager: a folder on the way is a link, and the file a relative link
// that leads elsewhere from the real folder than from the link's path. The write replaces the file
// that the read read, and makes or changes nothing else.
TEST_P (GlobalConfigLinkedFolder, WriteReplacesTheFileTheReadReadAndNothingElse)
{
    // settingsFile is the path the program is given, and realFile is where that path leads. In
    // layouts where realFile does not exist, the read gives the default. The write may then only
    // create or change realFile: everything else must compare equal before and after.
    const LinkedSettingsHome home (folder.getChildFile ("home"), GetParam(), "globalconfig.xml",
                                   "<Mine><AutoUpdateCheck enabled=\"1\"/></Mine>");
    ASSERT_TRUE (home.isMade);
    const bool wasThere = home.realFile.existsAsFile();
    const auto before = home.everythingButTheRealFile();

    EXPECT_EQ (GlobalConfigFile::read (home.settingsFile, false), wasThere);
    ASSERT_TRUE (GlobalConfigFile::write (home.settingsFile, false));

    if (wasThere)
    {
        EXPECT_EQ (bytesOf (home.realFile), "<Mine><AutoUpdateCheck enabled=\"0\"/></Mine>");
    }

    EXPECT_EQ (home.everythingButTheRealFile(), before);
    // Reading through the same path with a default of true must find the false just written.
    EXPECT_FALSE (GlobalConfigFile::read (home.settingsFile, true));
}

INSTANTIATE_TEST_SUITE_P (GlobalConfig, GlobalConfigLinkedFolder, ::testing::ValuesIn (LinkedSettingsHome::layouts()),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

namespace
{
// One case per entry of hostileXmlInputs().
class GlobalConfigHostileInput : public GlobalConfig,
                                       public ::testing::WithParamInterface<HostileXml>
{
};
} // namespace

TEST_P (GlobalConfigHostileInput, KeepsTheSwitchAndTheFileAndWritesANewOne)
{
    const auto& input = GetParam();
    // The path where a file that cannot be read is set aside. It is taken before the input is
    // written, so it can be checked afterwards.
    const auto keptFile = StrictXmlReader::unreadableCopyOf (file);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (input.bytes.data(), input.bytes.size()));

    EXPECT_TRUE (GlobalConfigFile::read (file, true)) << "no switch read";
    ASSERT_TRUE (GlobalConfigFile::write (file, false));

    const auto root = StrictXmlReader::readFile (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "0");

    // Inputs marked as documents are updated in place and nothing is set aside. The others get a
    // fresh root, and their original bytes must remain at the set-aside path.
    if (input.isDocument)
    {
        EXPECT_EQ (root->getTagName(), "a");
        EXPECT_EQ (root->getChildElement (0)->getText(), "x") << "the rest of a document is kept";
        EXPECT_FALSE (keptFile.exists());
    }
    else
    {
        EXPECT_EQ (root->getTagName(), "KestroVantrelStandalone");
        EXPECT_EQ (bytesOf (keptFile), input.bytes) << "what could not be read outlives the write";
    }
}

INSTANTIATE_TEST_SUITE_P (GlobalConfig, GlobalConfigHostileInput, ::testing::ValuesIn (hostileXmlInputs()),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// The releaser spans both the read and the write, and is checked after both.
TEST_F (GlobalConfig, WriteSetsAsideWhatIsNoRegularFileAndNeverReplacesAFileItCannotSetAside)
{
    // A FIFO put in the file's place while the program runs: the write at shutdown neither
    // waits for a writer nor reads it.
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    {
        FifoReleaser releaser (file);
        EXPECT_TRUE (GlobalConfigFile::read (file, true));
        // mkfifo can only succeed again if the read has already moved the first FIFO off the path.
        // The write then meets a second FIFO.
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << "the first one is set aside";
        EXPECT_TRUE (GlobalConfigFile::write (file, false));
        EXPECT_FALSE (releaser.readerWasWaiting);
    }

    struct stat kept;
    // lstat does not follow links, so this sees the set-aside entry itself. It must still be a
    // FIFO under the first set-aside number.
    ASSERT_EQ (::lstat ((file.getFullPathName() + ".unreadable.1").toRawUTF8(), &kept), 0);
    EXPECT_TRUE (S_ISFIFO (kept.st_mode));
    EXPECT_EQ (parsed()->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "0");

    // No free name left to set an unreadable file aside under: it stays as it is.
    for (int number = 2; number <= StrictXmlReader::maxSetAsideNumber; ++number)
        ASSERT_TRUE (file.getSiblingFile ("globalconfig.xml.unreadable." + juce::String (number)).create().wasOk());

    // Number 1 holds the FIFO and the loop took 2 up to maxSetAsideNumber. With no free name left,
    // the write must fail and leave "<broken" as it is.
    writeFile ("<broken");
    EXPECT_FALSE (GlobalConfigFile::write (file, true));
    EXPECT_EQ (file.loadFileAsString(), "<broken");
}

//==============================================================================
TEST_F (GlobalConfig, TheSwitchSurvivesARestartOfTheApplication)
{
    // The application builds a main window, which needs a display.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    // A single stereo input device, handed to the application through the context's factory.
    VirtualDeviceRegistry registry;
    registry.addDevice (VirtualDeviceDescription::input ("Stereo In", 2));
    // The fixture's folder serves as the settings folder, so the program's globalconfig.xml is the
    // fixture's file.
    const ApplicationContext context { folder, registry.makeFactory(), {}, {} };
    ASSERT_EQ (context.globalConfigFile(), file) << "beside config.xml in the context's settings folder";

    // Restores the static switch when the scope ends, even after a failed ASSERT returns early.
    // Later tests then see the value from before this one.
    const struct SavedSwitch
    {
        const bool saved = UsbPluginAudioProcessor::s_enableAutoUpdate;
        ~SavedSwitch() { UsbPluginAudioProcessor::s_enableAutoUpdate = saved; }
    } savedSwitch;

    // Set to true before the first start, so keeping it without a file can be observed.
    UsbPluginAudioProcessor::s_enableAutoUpdate = true;

    {
        QuietApplication app (context);
        app.initialise ({});
        ASSERT_NE (app.getMainWindow(), nullptr);
        EXPECT_FALSE (file.exists()) << "written only at shutdown";
        EXPECT_TRUE (UsbPluginAudioProcessor::s_enableAutoUpdate) << "kept without a file";

        // Changed only in memory. Shutdown is what must write it out as "0".
        UsbPluginAudioProcessor::s_enableAutoUpdate = false;
        app.shutdown();
    }

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (parsed()->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "0");

    // Set back to true, so the second start can only give false by reading the file.
    UsbPluginAudioProcessor::s_enableAutoUpdate = true;

    {
        QuietApplication app (context);
        app.initialise ({});
        ASSERT_NE (app.getMainWindow(), nullptr);
        EXPECT_FALSE (UsbPluginAudioProcessor::s_enableAutoUpdate) << "read back before the editor is built";
        // The update check's timer runs after start-up even though the switch read back is false.
        EXPECT_TRUE (app.getMainWindow()->processor->delayedUpdateChecker.isTimerRunning())
            << "the check's timer starts whatever the switch says";
        app.shutdown();
    }
}
