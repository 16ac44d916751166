// config.xml: what a start-up restores from each kind of file, what a shutdown writes, and that a
// write that fails keeps the old file.

#include "FakeJackServer.h"
#include "MessagePump.h"
#include "RenamingDeviceType.h"
#include "VirtualDeviceRegistry.h"

#include "app/InstrumentsStandaloneApplication.h"
#include "app/MainWindow.h"
#include "app/StandaloneConfigFile.h"
#include "settings/LinkedSettingsHome.h"
#include "settings/ScopedFileSizeLimit.h"
#include "settings/StrictXmlReader.h"
#include "audio/ChannelMode.h"
#include "audio/jack/JackAudioDeviceType.h"
#include "audio/StandaloneProcessor.h"

#include <gtest/gtest.h>

namespace
{
// These names are used both to register the virtual devices and in the expected results of the
// cases below.
const juce::String speakersName ("Virtual Speakers");
const juce::String stereoName ("Stereo In");
const juce::String surroundName ("Surround In");

using Mapping = std::vector<int32_t>;

// Copies the processor's mapping into a vector so that gtest can compare and print it.
Mapping mappingOf (const UsbPluginAudioProcessor& processor)
{
    return { processor.channelMapping.begin(), processor.channelMapping.end() };
}

void addDevices (VirtualDeviceRegistry& registry)
{
    // The input manager asks for one output; it takes the first.
    registry.addDevice (VirtualDeviceDescription::output (speakersName, 2));
    // The 2-channel input is the one a start-up without a restored setup is expected to open; the
    // 6-channel one is opened only when a saved setup names it.
    registry.addDevice (VirtualDeviceDescription::input (stereoName, 2));
    registry.addDevice (VirtualDeviceDescription::input (surroundName, 6));
}

class NotificationCounter : public juce::ChangeListener
{
public:
    // Counts every change message from the broadcaster it is registered with.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** The types of `first`, then those of `second`. */
AudioDeviceTypeFactory bothFactories (AudioDeviceTypeFactory first, AudioDeviceTypeFactory second)
{
    // The factories are called each time the result is called, not once up front. The first
    // factory's types come first in the list, which sets the order in which the types are offered.
    return [first, second]
    {
        auto all = first();
        for (auto& type : second())
            all.push_back (std::move (type));
        return all;
    };
}

juce::String inputDeviceName (StandaloneProcessor& processor)
{
    // The name comes from the manager's current setup, so it shows what was actually chosen, not
    // what was saved.
    return processor.inputDeviceManager.getAudioDeviceSetup().inputDeviceName;
}

/** A processor as the application has it before the restore, with a temporary settings folder. */
class ConfigFile : public ::testing::Test
{
protected:
    ConfigFile()
    {
        addDevices (registry);
        folder.createDirectory();
    }

    // The listener is removed before the processor, and the device manager with it, is destroyed,
    // so no message reaches the counter after that point.
    ~ConfigFile() override
    {
        if (processor != nullptr)
            processor->inputDeviceManager.removeChangeListener (&notifications);

        // The processor goes before the folder, so nothing is deleted from under it while it still
        // exists.
        processor.reset();
        folder.deleteRecursively();
    }

    void makeProcessor()
    {
        // The timers are stopped right after construction so that only the input device side runs
        // during these tests.
        processor = std::make_unique<StandaloneProcessor> (registry.makeFactory());
        processor->inputDeviceManager.addChangeListener (&notifications);
        processor->delayedThreadStarter.stopTimer();   // the meter side is not under test here
        processor->stopTimer();
    }

    /** Lets the input device manager's queued notification arrive (one is always queued after
        the processor opened its first device). */
    void waitForStartUpNotification()
    {
        // Fails the test if no notification arrives within 5 seconds.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return notifications.count > 0; }, 5000));
    }

    VirtualDeviceRegistry registry;
    // Each fixture gets its own unused folder. Only the folder itself is created, not the
    // Kestro/Vantrel path below it.
    const juce::File folder { juce::File::createTempFile ("kestro-config") };
    // Its parent folders do not exist at the start;
    // FirstWriteHoldsNoDeviceSetUpAndTheDefaultMapping relies on that.
    const juce::File configFile { folder.getChildFile ("Kestro/Vantrel/config.xml") };
    NotificationCounter notifications;
    std::unique_ptr<StandaloneProcessor> processor;
};

//==============================================================================
enum class FileForm { missing, folder, text };

struct SavedFile
{
    // Used as the test name and by PrintTo.
    const char* name;
    FileForm form;
    // Written to the file only when form is text.
    const char* content;
    // The input device expected after the start-up notification.
    juce::String expectedDevice;
    int expectedActiveInputs;
    // The mapping right after restore, before any device notification.
    Mapping afterRestore;
    // The mapping after the notification; it is also checked against every entry of the real-time
    // copy.
    Mapping afterStartUp;
};

// Prints only the name, so a failure message shows the case and not the whole file content.
void PrintTo (const SavedFile& value, std::ostream* os) { *os << value.name; }

class ConfigFileBadFiles : public ConfigFile,
                           public ::testing::WithParamInterface<SavedFile>
{
};

// Before the restore the mapping holds a swap, so that "left as it was" differs from the
// defaults; the device notification that follows the restore resets it unless the restore
// brought a permutation.
TEST_P (ConfigFileBadFiles, RestoresWhatIsValidAndLeavesTheRest)
{
    const auto& saved = GetParam();

    // For folder, config.xml is made as a directory holding an unrelated file. For text, the
    // content is written. For missing, nothing is made.
    if (saved.form == FileForm::folder)
    {
        ASSERT_TRUE (configFile.getChildFile ("unrelated.txt").create().wasOk());
    }
    else if (saved.form == FileForm::text)
    {
        ASSERT_TRUE (configFile.create().wasOk() && configFile.replaceWithText (saved.content));
    }

    makeProcessor();
    // Swaps entries 0 and 1, giving 1,0,2,3,4,5, so a mapping the restore leaves alone can be told
    // apart from the defaults.
    ASSERT_TRUE (processor->setChannelMappingEntry (0, 1, 2) && processor->setChannelMappingEntry (1, 0, 2));

    // A file that cannot be read gives null and the restore is skipped, so the swap stays: the
    // Missing, FolderInItsPlace and NotXml cases expect 1,0,2,3,4,5 here.
    if (const auto root = StandaloneConfigFile::read (configFile))
        StandaloneConfigFile::restore (*root, *processor);

    EXPECT_EQ (mappingOf (*processor), saved.afterRestore);

    waitForStartUpNotification();

    EXPECT_EQ (inputDeviceName (*processor), saved.expectedDevice);

    EXPECT_EQ (processor->numActiveInputs.load(), saved.expectedActiveInputs);
    EXPECT_EQ (mappingOf (*processor), saved.afterStartUp);

    // The real-time copy of the mapping must agree entry by entry with the one shown by mappingOf.
    for (int i = 0; i < RealtimeChannelMapping::numEntries; ++i)
        EXPECT_EQ (processor->realtimeMapping.load (i), saved.afterStartUp[(size_t) i]) << "entry " << i;

    if (saved.form == FileForm::folder)
    {
        // The unrelated file inside the folder must still be there after the whole run.
        EXPECT_TRUE (configFile.getChildFile ("unrelated.txt").existsAsFile());
    }
}

// The same six-channel setup, used by two of the cases below.
#define KESTRO_SURROUND_SETUP "<DEVICESETUP deviceType=\"Virtual\" audioOutputDeviceName=\"Virtual Speakers\"" \
                              " audioInputDeviceName=\"Surround In\" audioDeviceInChans=\"111111\"/>"

// Worked examples from the table. MappingTooLong keeps the first six items 5,4,3,2,1,0 and drops
// the rest. ItemBeyondTheSurroundDevice holds 6 with six inputs (0 to 5), so it ends with the
// defaults from the restore on. EmptyMapping keeps the swap until the notification resets it.
// DeviceNoLongerPresent falls back to the stereo input and keeps 1,0,2,3,4,5.
INSTANTIATE_TEST_SUITE_P (ConfigFile, ConfigFileBadFiles,
    ::testing::Values (
        SavedFile { "Missing", FileForm::missing, "", stereoName, 2,
                    { 1, 0, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4, 5 } },
        SavedFile { "FolderInItsPlace", FileForm::folder, "", stereoName, 2,
                    { 1, 0, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4, 5 } },
        SavedFile { "NotXml", FileForm::text, "ChannelMapping = 5,4,3,2,1,0", stereoName, 2,
                    { 1, 0, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4, 5 } },
        SavedFile { "NoProcessorElement", FileForm::text,
                    "<KestroVantrelStandalone><ChannelMapping>5,4,3,2,1,0</ChannelMapping></KestroVantrelStandalone>",
                    stereoName, 2, { 1, 0, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4, 5 } },
        // Any root counts; the write puts the program's own name back.
        SavedFile { "AnotherRootName", FileForm::text,
                    "<OtherProgram><Processor><AudioDevice/><ChannelMapping>1,0,4,5,2,3</ChannelMapping></Processor></OtherProgram>",
                    stereoName, 2, { 1, 0, 4, 5, 2, 3 }, { 1, 0, 4, 5, 2, 3 } },
        SavedFile { "LowerCaseNames", FileForm::text,
                    "<kestrovantrelstandalone><processor><audiodevice>"
                    "<devicesetup deviceType=\"Virtual\" audioOutputDeviceName=\"Virtual Speakers\""
                    " audioInputDeviceName=\"Surround In\" audioDeviceInChans=\"111111\"/></audiodevice>"
                    "<channelmapping>5,4,3,2,1,0</channelmapping></processor></kestrovantrelstandalone>",
                    surroundName, 6, { 5, 4, 3, 2, 1, 0 }, { 5, 4, 3, 2, 1, 0 } },
        SavedFile { "MappingTooLong", FileForm::text,
                    "<KestroVantrelStandalone><Processor><AudioDevice>" KESTRO_SURROUND_SETUP "</AudioDevice>"
                    "<ChannelMapping>5,4,3,2,1,0,1,2,3</ChannelMapping></Processor></KestroVantrelStandalone>",
                    surroundName, 6, { 5, 4, 3, 2, 1, 0 }, { 5, 4, 3, 2, 1, 0 } },
        SavedFile { "NegativeItem", FileForm::text,
                    "<KestroVantrelStandalone><Processor><AudioDevice/>"
                    "<ChannelMapping>0,-1</ChannelMapping></Processor></KestroVantrelStandalone>",
                    stereoName, 2, { 0, 0, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4, 5 } },   // no input open yet: as stored
        // Written with a six-channel device, read with a two-channel one: the entries beyond the
        // device's inputs stay as stored, for the next six-channel device.
        SavedFile { "ItemsBeyondTheDevice", FileForm::text,
                    "<KestroVantrelStandalone><Processor><AudioDevice/>"
                    "<ChannelMapping>1,0,5,4,3,2</ChannelMapping></Processor></KestroVantrelStandalone>",
                    stereoName, 2, { 1, 0, 5, 4, 3, 2 }, { 1, 0, 5, 4, 3, 2 } },
        SavedFile { "ItemBeyondTheSurroundDevice", FileForm::text,
                    "<KestroVantrelStandalone><Processor><AudioDevice>" KESTRO_SURROUND_SETUP "</AudioDevice>"
                    "<ChannelMapping>5,4,3,2,1,6</ChannelMapping></Processor></KestroVantrelStandalone>",
                    surroundName, 6, { 0, 1, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4, 5 } },
        SavedFile { "EmptyMapping", FileForm::text,
                    "<KestroVantrelStandalone><Processor><AudioDevice/><ChannelMapping/></Processor></KestroVantrelStandalone>",
                    stereoName, 2, { 1, 0, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4, 5 } },
        SavedFile { "DeviceNoLongerPresent", FileForm::text,
                    "<KestroVantrelStandalone><Processor><AudioDevice>"
                    "<DEVICESETUP deviceType=\"Virtual\" audioOutputDeviceName=\"Virtual Speakers\""
                    " audioInputDeviceName=\"Unplugged In\"/></AudioDevice>"
                    "<ChannelMapping>1,0</ChannelMapping></Processor></KestroVantrelStandalone>",
                    stereoName, 2, { 1, 0, 2, 3, 4, 5 }, { 1, 0, 2, 3, 4, 5 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

#undef KESTRO_SURROUND_SETUP

//==============================================================================
// A restore of a saved device type next to another type that lists devices which must not be
// started: on a PipeWire without devices ALSA's first device blocks its stream (replacing it
// would cancel its thread by force), and its "default" never starts while a JACK server runs.
// The saved type either opens, or, when it is JACK with its output gone, nothing is opened in its
// place while its server runs; with no server, JUCE's fallback to the other type stays.
enum class SavedType { listsTheSavedDevices, jackWithoutTheSavedOutput };

struct DeviceTypeCase
{
    // Used as the test name and by PrintTo.
    const char* name;
    SavedType saved;
    bool serverRuns;
    // Compared with the open device's type name, or with an empty string when no device is open.
    const char* expectedType;   // empty: no device open
    // True when either "Blocking" device was opened at least once.
    bool otherTypeOpened;
};

void PrintTo (const DeviceTypeCase& value, std::ostream* os) { *os << value.name; }

class ConfigFileDeviceType : public ::testing::TestWithParam<DeviceTypeCase>
{
};

TEST_P (ConfigFileDeviceType, RestoreOpensAnotherTypeOnlyWhenTheSavedOneCannotRun)
{
    const auto& example = GetParam();
    FakeJackServer server;
    if (! example.serverRuns)
        server.stop();
    // The session is made after the server has been stopped or left running, so it meets the
    // server in the state the case asks for.
    const auto session = std::make_shared<JackServerSession> (server, 200);

    VirtualDeviceRegistry registry;
    // All four devices are in one registry; which type lists which devices is decided by the
    // filters below.
    registry.addDevice (VirtualDeviceDescription::output ("Blocking Speakers", 2));
    registry.addDevice (VirtualDeviceDescription::input ("Blocking Mic", 2));
    registry.addDevice (VirtualDeviceDescription::output ("Server Speakers", 2));
    registry.addDevice (VirtualDeviceDescription::input ("Server Source", 2));

    const auto listOnly = [] (const juce::String& prefix)
    {
        // A device is listed only when its name starts with the prefix. For example, with
        // "Blocking" the name "Blocking Mic" gives a one-item list and "Server Source" gives an
        // empty one.
        return [prefix] (const juce::String& name) { return name.startsWith (prefix) ? juce::StringArray (name) : juce::StringArray(); };
    };
    const auto other = RenamingDeviceType::makeFactory (registry, "Other", listOnly ("Blocking"));
    // The saved type is either a renamed virtual type that lists only the "Server" devices, or a
    // JACK type on the fake server's session.
    const AudioDeviceTypeFactory saved = example.saved == SavedType::listsTheSavedDevices
        ? RenamingDeviceType::makeFactory (registry, "Saved", listOnly ("Server"))
        : AudioDeviceTypeFactory ([session]
          {
              std::vector<std::unique_ptr<juce::AudioIODeviceType>> jack;
              jack.push_back (std::make_unique<JackAudioDeviceType> (session));
              return jack;
          });
    const juce::String savedType (example.saved == SavedType::listsTheSavedDevices ? "Saved" : "JACK");
    const juce::String savedInput (example.saved == SavedType::listsTheSavedDevices ? "Server Source" : "system");

    const auto root = juce::parseXML ("<KestroVantrelStandalone><Processor><AudioDevice>"
                                      "<DEVICESETUP deviceType=\"" + savedType + "\" audioOutputDeviceName=\"system\""
                                      " audioInputDeviceName=\"" + savedInput + "\"/></AudioDevice></Processor>"
                                      "</KestroVantrelStandalone>");
    ASSERT_NE (root, nullptr);

    // The "Other" types come first, so they come before the saved type in the list the processor
    // gets.
    StandaloneProcessor processor (bothFactories (other, saved));
    processor.delayedThreadStarter.stopTimer();   // the meter side is not under test here
    processor.stopTimer();
    StandaloneConfigFile::restore (*root, processor);
    // Gives any asynchronous opening 200 ms to take place before the result is checked.
    pumpMessagesFor (200);

    auto* device = processor.inputDeviceManager.getCurrentAudioDevice();
    EXPECT_EQ (device != nullptr ? device->getTypeName() : juce::String(), juce::String (example.expectedType));
    EXPECT_EQ (registry.getNumOpens ("Blocking Speakers") + registry.getNumOpens ("Blocking Mic") > 0, example.otherTypeOpened);

    // Whatever opened, the user's choice is what config.xml keeps.
    const auto state = processor.inputChoice.getSetup();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("deviceType"), savedType);
}

INSTANTIATE_TEST_SUITE_P (ConfigFile, ConfigFileDeviceType,
    ::testing::Values (
        DeviceTypeCase { "SavedTypeOpens", SavedType::listsTheSavedDevices, true, "Saved", false },
        DeviceTypeCase { "JackServerRuns", SavedType::jackWithoutTheSavedOutput, true, "", false },
        DeviceTypeCase { "NoJackServer", SavedType::jackWithoutTheSavedOutput, false, "Other", true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (ConfigFile, FirstWriteHoldsNoDeviceSetUpAndTheDefaultMapping)
{
    makeProcessor();
    waitForStartUpNotification();

    // The write has to create the missing Kestro/Vantrel folders itself.
    ASSERT_FALSE (configFile.getParentDirectory().exists());
    ASSERT_TRUE (StandaloneConfigFile::write (configFile, *processor));

    const auto text = configFile.loadFileAsString();
    // The file starts with an XML declaration in UTF-8 and a CRLF line end.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "KestroVantrelStandalone");
    auto* processorElement = root->getChildByName ("Processor");
    ASSERT_NE (processorElement, nullptr);
    ASSERT_NE (processorElement->getChildByName ("AudioDevice"), nullptr);
    // With no setup chosen, AudioDevice is written as an empty element.
    EXPECT_EQ (processorElement->getChildByName ("AudioDevice")->getNumChildElements(), 0);
    ASSERT_NE (processorElement->getChildByName ("ChannelMapping"), nullptr);
    EXPECT_EQ (processorElement->getChildByName ("ChannelMapping")->getAllSubText(), "0,1,2,3,4,5");
}

TEST_F (ConfigFile, AFileWithAnotherRootIsKeptUntilWrittenAndAFileThatCannotBeSetAsideIsNeverReplaced)
{
    const juce::String foreign ("<OtherProgram><Processor><ChannelMapping>1,0</ChannelMapping></Processor></OtherProgram>");
    ASSERT_TRUE (configFile.getParentDirectory().createDirectory() && configFile.replaceWithText (foreign));
    // A readable file with another root is neither refused nor set aside as unreadable.
    EXPECT_NE (StandaloneConfigFile::read (configFile), nullptr);
    EXPECT_FALSE (StrictXmlReader::unreadableCopyOf (configFile).exists());

    makeProcessor();
    ASSERT_TRUE (StandaloneConfigFile::write (configFile, *processor));
    const auto written = StandaloneConfigFile::read (configFile);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "KestroVantrelStandalone");

    // Every name to set it aside under is taken: the unreadable file stays, and the write leaves it.
    for (int number = 0; number <= StrictXmlReader::maxSetAsideNumber; ++number)
        ASSERT_TRUE (configFile.getSiblingFile ("config.xml.unreadable" + (number == 0 ? juce::String() : "." + juce::String (number))).create().wasOk());

    // A truncated file can't be read, and with every set-aside name taken (config.xml.unreadable,
    // then .1 up to maxSetAsideNumber) it can't be moved out of the way. So the write fails and
    // the text must stay as it was.
    ASSERT_TRUE (configFile.replaceWithText ("<KestroVantrelStandalone>cut off"));
    EXPECT_EQ (StandaloneConfigFile::read (configFile), nullptr);
    EXPECT_FALSE (StandaloneConfigFile::write (configFile, *processor));
    EXPECT_EQ (configFile.loadFileAsString(), "<KestroVantrelStandalone>cut off");
}

// Settings kept in a folder of dotfiles: the file the link names is written, the link stays.
TEST_F (ConfigFile, WriteGoesThroughALinkAndKeepsIt)
{
    const auto kept = folder.getChildFile ("dotfiles/kestro.xml");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory() && kept.replaceWithText ("<KestroVantrelStandalone/>"));
    // The link is made at the config.xml path and points to the file in the dotfiles folder,
    // replacing anything already at that path.
    ASSERT_TRUE (configFile.getParentDirectory().createDirectory() && kept.createSymbolicLink (configFile, true));

    makeProcessor();
    waitForStartUpNotification();
    ASSERT_TRUE (StandaloneConfigFile::write (configFile, *processor));

    EXPECT_TRUE (configFile.isSymbolicLink());
    EXPECT_EQ (configFile.getLinkedTarget(), kept);
    EXPECT_TRUE (kept.loadFileAsString().contains ("<ChannelMapping>0,1,2,3,4,5</ChannelMapping>"));
    // Each of the two folders holds exactly one entry, the link or its target, so no temporary
    // file is left beside either.
    EXPECT_EQ (configFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (kept.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

namespace
{
class ConfigFileLinkedFolder : public ConfigFile,
                               public ::testing::WithParamInterface<LinkedSettingsHome::Layout>
{
};
} // namespace

// Settings kept by a dotfiles manager: a folder on the way is a link, and the file a relative link
// that leads elsewhere from the real folder than from the link's path. The write replaces the file
// that the read read, and makes or changes nothing else.
TEST_P (ConfigFileLinkedFolder, WriteReplacesTheFileTheReadReadAndNothingElse)
{
    // The layout decides where the real file lies and whether it exists yet. The content "<Mine/>"
    // is what the read should find when it does.
    const LinkedSettingsHome home (folder.getChildFile ("home"), GetParam(), "config.xml", "<Mine/>");
    ASSERT_TRUE (home.isMade);
    const bool wasThere = home.realFile.existsAsFile();
    // A snapshot of every other path in the layout; the write must leave it unchanged.
    const auto before = home.everythingButTheRealFile();

    const auto read = StandaloneConfigFile::read (home.settingsFile);
    // When the real file is missing the read gives null, and the empty name is expected.
    EXPECT_EQ (read != nullptr ? read->getTagName() : juce::String(), wasThere ? "Mine" : "");

    makeProcessor();
    waitForStartUpNotification();
    ASSERT_TRUE (StandaloneConfigFile::write (home.settingsFile, *processor));

    EXPECT_TRUE (home.realFile.loadFileAsString().contains ("<ChannelMapping>0,1,2,3,4,5</ChannelMapping>"));
    EXPECT_EQ (home.everythingButTheRealFile(), before);
    const auto reread = StandaloneConfigFile::read (home.settingsFile);
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getTagName(), "KestroVantrelStandalone");
}

// Each layout becomes a separate test, named after the layout.
INSTANTIATE_TEST_SUITE_P (ConfigFile, ConfigFileLinkedFolder, ::testing::ValuesIn (LinkedSettingsHome::layouts()),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (ConfigFile, FolderInTheFilesPlaceIsLeftAlone)
{
    ASSERT_TRUE (configFile.getChildFile ("unrelated.txt").create().wasOk());
    makeProcessor();

    // The write refuses to replace a directory, and what is inside it stays put.
    EXPECT_FALSE (StandaloneConfigFile::write (configFile, *processor));
    EXPECT_TRUE (configFile.isDirectory());
    EXPECT_TRUE (configFile.getChildFile ("unrelated.txt").existsAsFile());
}

TEST_F (ConfigFile, FailedWriteKeepsTheOldFile)
{
    makeProcessor();
    waitForStartUpNotification();
    ASSERT_TRUE (StandaloneConfigFile::write (configFile, *processor));
    const auto oldText = configFile.loadFileAsString();

    // Swaps entries 0 and 1 so the failed writes would change the file if anything got through.
    ASSERT_TRUE (processor->setChannelMappingEntry (0, 1, 2) && processor->setChannelMappingEntry (1, 0, 2));

    // A limit of 0 lets no byte be written at all; 64 cuts the write off partway.
    for (const rlim_t limit : { (rlim_t) 0, (rlim_t) 64 })   // nothing written at all; a short write
    {
        SCOPED_TRACE ((int) limit);
        bool written = true;

        {
            // The limit only lasts for this scope, so the checks below and the final write run
            // without it.
            const ScopedFileSizeLimit fullDisk (limit);
            written = StandaloneConfigFile::write (configFile, *processor);
        }

        EXPECT_FALSE (written);
        EXPECT_EQ (configFile.loadFileAsString(), oldText);
        // Only config.xml itself may remain in the folder; any temporary file made for the write
        // must be gone.
        EXPECT_EQ (configFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
            << "no temporary file is left behind";
    }

    // With the limit lifted the same write succeeds and holds the swap.
    ASSERT_TRUE (StandaloneConfigFile::write (configFile, *processor));
    EXPECT_TRUE (configFile.loadFileAsString().contains ("1,0,2,3,4,5"));
}

//==============================================================================

/** The application with the quit request ignored instead of stopping the test's message loop. */
class TestApplication : public InstrumentsStandaloneApplication
{
public:
    using InstrumentsStandaloneApplication::InstrumentsStandaloneApplication;
    // Does nothing, so shutdown is reached only by the explicit call in runApplication.
    void systemRequestedQuit() override {}
};

class ConfigFileRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a primary display the application cannot show its window, so the test is
        // skipped.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";

        addDevices (registry);
        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Starts the application, lets the start-up's device notification arrive, lets `during`
        act on the running processor, and shuts the application down. */
    void runApplication (const std::function<void (StandaloneProcessor&)>& during)
    {
        // Made on the stack, with no MIDI port provider in the context.
        TestApplication app (ApplicationContext { folder, registry.makeFactory(), {}, {} });
        app.initialise ({});
        ASSERT_NE (app.getMainWindow(), nullptr);
        auto& processor = *app.getMainWindow()->processor;

        NotificationCounter notifications;
        // The listener is added after initialise, yet it still has to see a notification within 5
        // seconds.
        processor.inputDeviceManager.addChangeListener (&notifications);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return notifications.count > 0; }, 5000));

        during (processor);

        // Removed before shutdown tears the processor down. The file path is copied before the
        // application goes out of scope.
        processor.inputDeviceManager.removeChangeListener (&notifications);
        app.shutdown();
        configFile = app.configFile;
    }

    VirtualDeviceRegistry registry;
    const juce::File folder { juce::File::createTempFile ("kestro-roundtrip") };
    juce::File configFile;
};

TEST_F (ConfigFileRoundTrip, DeviceSetUpAndMappingSurviveARestart)
{
    // A permutation of all six entries, so every entry must be restored to match.
    const Mapping routing { 2, 0, 1, 5, 3, 4 };

    runApplication ([&] (StandaloneProcessor& processor)
    {
        // The user picks the six-channel device in the settings window and edits the routing.
        auto setup = processor.inputDeviceManager.getAudioDeviceSetup();
        // Picks the six-channel device with all six inputs on, not the default channels. An empty
        // error string means the setup was accepted.
        setup.inputDeviceName = surroundName;
        setup.inputChannels.setRange (0, 6, true);
        setup.useDefaultInputChannels = false;
        ASSERT_EQ (processor.inputDeviceManager.setAudioDeviceSetup (setup, true), "");
        // Waits until the processor has reacted to the new device and moved to the 5.1 channel
        // mode before editing the routing.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.channelMode == ChannelMode::FivePointOne; }, 5000));

        // Each entry is set with 6 as the last argument, matching the six-channel device just
        // chosen.
        for (size_t i = 0; i < routing.size(); ++i)
            ASSERT_TRUE (processor.setChannelMappingEntry (i, routing[i], 6));
    });

    const auto firstText = configFile.loadFileAsString();
    const auto first = juce::parseXML (firstText);
    ASSERT_NE (first, nullptr);
    // The device setup is stored as the first child element of AudioDevice, named DEVICESETUP.
    auto* setup = first->getChildByName ("Processor")->getChildByName ("AudioDevice")->getFirstChildElement();
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getTagName(), "DEVICESETUP");
    EXPECT_EQ (setup->getStringAttribute ("audioInputDeviceName"), surroundName);
    // The edited routing is written in entry order as comma-separated numbers.
    EXPECT_EQ (first->getChildByName ("Processor")->getChildByName ("ChannelMapping")->getAllSubText(), "2,0,1,5,3,4");

    runApplication ([&] (StandaloneProcessor& processor)
    {
        // The second start has to reopen the saved device with all six inputs and the 5.1 mode.
        EXPECT_EQ (inputDeviceName (processor), surroundName);
        EXPECT_EQ (processor.numActiveInputs.load(), 6);
        EXPECT_EQ (processor.channelMode, ChannelMode::FivePointOne);
        EXPECT_EQ (mappingOf (processor), routing) << "the restored routing outlives the start-up notification";
    });

    // The second run changes nothing, so its file must be identical, byte for byte, to the first.
    EXPECT_EQ (configFile.loadFileAsString(), firstText) << "a run without changes writes the same file";
}
} // namespace
