/*
 * Carries out one lock period inside initInstance, which blocks while the locked screen runs and
 * then undoes what it set up before. Helper classes pair an outside change with its reversal: the
 * input method comes back through a destructor, while Bluetooth and ActiveSync wait for explicit
 * calls, so a new early return has to make those calls itself. The Bluetooth guard and the file
 * lists are process-wide objects reached through accessors. The lists are loaded before the dialog
 * runs, and the short-term list is consulted again afterwards to decide whether files must be
 * decrypted.
 */
#include "app/core/LockApp.h"

#include "app/core/ProcessObjects.h"
#include "app/core/ShellCompanions.h"
#include "app/crypto/ShortTermSteps.h"
#include "app/guards/NotificationGuard.h"
#include "app/lockscreen/LockDialog.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/ShortTermWaitWindow.h"
#include "app/lockscreen/SkinStore.h"
#include "app/monitor/CallMonitor.h"
#include "app/monitor/NotificationMonitor.h"
#include "app/res/ProgramResources.h"
#include "app/settings/PasswordStore.h"
#include "common/RegistryKey.h"
#include "common/Settings.h"
#include "platform/kernel/ModuleInfo.h"
#include "platform/kernel/NamedMutex.h"
#include "platform/kernel/RunAtEvent.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"
#include "platform/shell/InputMethods.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowCalls.h"

#include <memory>
#include <optional>
#include <string>

namespace kv {
namespace {
    constexpr std::u16string_view mainMutexName = u"Korvalo Main";
    constexpr std::u16string_view softResetArgument = u"startup";
    // The keyboard, selected for the whole lock so that the password can be typed at once.
    constexpr std::u16string_view lockInputMethod = u"{42429667-ae04-11d0-a4f8-00aa00a749b9}";

    // Held until the process ends: its existence is what tells a second start to go.
    std::optional<kernel::NamedMutex> mainMutex;

    bool claimSingleInstance()
    {
        mainMutex = kernel::NamedMutex::create(mainMutexName, false);
        // A mutex that could not be created counts as a refusal too: without proof of being alone,
        // the program does not lock.
        return mainMutex->valid() && !mainMutex->alreadyExisted();
    }

    void sleepSeconds(std::uint32_t seconds)
    {
        if (seconds != 0)
            kernel::sleep(seconds * 1000);
    }

    // The input method that was current at start, put back when the program ends.
    class InputMethodSwitch {
    public:
        // The current method is read before the body selects another; in the other order the
        // destructor would put back the lock's own keyboard.
        InputMethodSwitch()
            : saved_(shell::currentInputMethod())
        {
            if (const auto keyboard = shell::classIdFromString(lockInputMethod))
                shell::selectInputMethod(*keyboard);
        }
        ~InputMethodSwitch()
        {
            if (saved_)
                shell::selectInputMethod(*saved_);
        }
        InputMethodSwitch(const InputMethodSwitch&) = delete;
        InputMethodSwitch& operator=(const InputMethodSwitch&) = delete;

    private:
        std::optional<shell::ClassId> saved_;
    };

    // Switches Bluetooth off beside the start-up, because asking the radio's tray can block. The
    // main thread waits for it before switching back on, so it reads the guard's final word.
    class BluetoothSwitchOff {
    public:
        BluetoothSwitchOff()
            : thread_(kernel::Thread::start([] { bluetoothGuard().switchOff(); }))
        {
        }
        void switchBackOn()
        {
            // If the thread never started there is nothing to wait for, and the guard is still
            // told to switch on.
            if (thread_)
                thread_->wait();
            bluetoothGuard().switchOn();
        }

    private:
        std::optional<kernel::Thread> thread_;
    };

    // Blocks ActiveSync for the lock when the settings ask for it.
    class ActiveSyncBlock {
    public:
        explicit ActiveSyncBlock(Settings& settings)
        {
            key_.UseCurrentUser();
            key_.SetPath(u"ControlPanel\\Comm");
            if (!settings.DisableActiveSync())
                return;
            key_.WriteDword(u"AutoCnct", 0);
            if (const ui::WindowId sync = ui::findWindow(std::nullopt, std::u16string(u"ActiveSync")))
                ui::sendMessage(sync, ui::message::close, 0, 0);
            blocked_ = true;
        }
        // Always 1 afterwards, whatever the value was before the lock.
        void allow()
        {
            if (blocked_)
                key_.WriteDword(u"AutoCnct", 1);
        }

    private:
        RegistryKey key_;
        // Records that the constructor wrote 0, so allow() leaves the registry alone when the
        // setting was off, even if the setting changes during the lock.
        bool blocked_ = false;
    };

    // The system starts the program again at every wake-up; whether that run stays is its own choice.
    void registerForWakeup(std::u16string_view programPath)
    {
        // On Windows CE, registering for no event removes the program's earlier event
        // registrations, so repeated runs do not pile up several starts per wake-up.
        kernel::runAppAtEvent(programPath, kernel::notificationEventNone);
        kernel::runAppAtEvent(programPath, kernel::notificationEventWakeup);
        kernel::runAppAtTime(programPath, std::nullopt);
    }

    void loadLists(const std::u16string& folder)
    {
        shortTermList().setPath(folder + u"\\" + std::u16string(shortTermListFileName));
        longTermList().setPath(folder + u"\\" + std::u16string(longTermListFileName));
        backgroundList().setPath(folder + u"\\" + std::u16string(backgroundListFileName));
        shortTermList().load();
        longTermList().load();
        backgroundList().load();
    }

    // The notice has no parent: the locked screen is gone by now.
    void decryptShortTermFiles()
    {
        EncryptionList& list = shortTermList();
        if (!list.isEnabled() || !list.isEncrypted())
            return;
        Digest digest {};
        const bool haveDigest = PasswordStore::readDigest(digest);
        ShortTermWaitWindow* notice = ShortTermWaitWindow::Create(0);
        kernel::sleep(20);
        if (notice) {
            notice->text = u"Please Wait While Short Term Files are DECRYPTED";
            notice->transferText();
            notice->show(ui::show);
            // Paints the notice at once, because the decryption below keeps this thread busy and
            // no message loop would draw it.
            ui::updateWindow(notice->id());
        }
        kernel::sleep(1);
        // A digest that could not be read does not stop the call; a null pointer is passed in its
        // place.
        unlockShortTermList(list, haveDigest ? &digest : nullptr);
        if (notice)
            notice->destroyWindow();
    }

    std::u16string folderOf(const std::u16string& programPath)
    {
        // "\Apps\Lock.exe" gives "\Apps"; a file in the root, or a name without a backslash, gives
        // an empty folder.
        const std::size_t slash = programPath.rfind(u'\\');
        return slash == std::u16string::npos ? std::u16string() : programPath.substr(0, slash);
    }
} // namespace

LockApp::LockApp()
    : ui::Application(res::programResources())
{
}

bool LockApp::initInstance()
{
    // Comes first so that a second start leaves before it touches the input method, Bluetooth or
    // the registry.
    if (!claimSingleInstance())
        return false;

    LockDialog lockDialog;
    Settings settings;
    const std::u16string arguments = commandLine();

    InputMethodSwitch inputMethod;
    const std::u16string programPath = kernel::moduleFileName().substr(0, 260);
    setDisplayDpi(readDisplayDpi());
    PasswordStore::holdDigestFile();
    // Started before the delays below, so the switching off can proceed while the main thread
    // sleeps.
    BluetoothSwitchOff bluetooth;

    // The whole command line must match. Any other text, including none, locks without a delay.
    if (arguments == softResetArgument) {
        sleepSeconds(settings.StartUpDelay());
    } else if (arguments == kernel::runAfterWakeupArgument) {
        if (!settings.StartUpAtPower()) {
            // BluetoothSwitchOff has no destructor to undo its work, so this exit does it by hand.
            // The input method returns by itself, and ActiveSync has not been touched yet.
            bluetooth.switchBackOn();
            return false;
        }
        sleepSeconds(settings.PowerOnDelay());
    }

    ActiveSyncBlock activeSync(settings);
    registerForWakeup(programPath);
    ShellCompanions companions;
    companions.setNoAutoRun(true);
    const std::u16string programFolder = folderOf(programPath);
    loadLists(programFolder);
    companions.closeWatcher();

    NotificationMonitor notificationMonitor;
    lockDialog.setNotificationMonitor(&notificationMonitor);
    lockDialog.prepareBackground();
    // Held by pointer so that the monitor can be ended at a chosen point after the lock instead of
    // at the end of the scope.
    auto callMonitor = std::make_unique<CallMonitor>();
    lockDialog.setCallMonitor(callMonitor.get());
    SkinStore::global().load(settings.UseSkin() ? std::optional(settings.SkinFile()) : std::nullopt);

    companions.openGameInput();
    setMainWindow(&lockDialog);
    companions.disableInputButton();
    lockDialog.exec();
    setMainWindow(nullptr);

    companions.restoreInputButton();
    bluetooth.switchBackOn();
    companions.closeGameInput();
    SkinStore::global().unload();
    callMonitor.reset();
    lockDialog.freeCaptureBuffers();
    NotificationGuard::restore(programFolder);
    companions.startWatcher();
    backgroundList().save();
    companions.setNoAutoRun(false);
    activeSync.allow();
    // File work can take long, so it follows the steps that give the button, Bluetooth and
    // ActiveSync back.
    decryptShortTermFiles();
    notificationMonitor.restoreReminders();
    return false;
}

} // namespace kv
