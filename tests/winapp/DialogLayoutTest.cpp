// The two dialogs as the running program shows them, read back from their windows: every
// control's id, class, text, styles and place (in pixels, as the dialog manager maps the
// template's dialog units), the Tab order, the start state, the window menu and the About box;
// in both languages, where every text must fit its control.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ScriptedDialog.h"
#include "frontend/DialogTemplates.h"
#include "platform/BusyIndicator.h"
#include "platform/UserLanguage.h"
#include "support/TestFiles.h"
#include "winapp/PlainleafApp.h"

namespace {

// The way back for the shared templates' UTF-16 texts, again unit by unit.
std::wstring W(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// The buffer has one place more for the NUL that GetWindowTextW writes, and the count it returns
// then sets the real length. For "OK" that is a buffer of 3 cut to 2; an empty text gives a buffer
// of 1 cut to 0.
std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The array starts zeroed, so a failed call gives an empty name, which matches no expected class.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The dialog manager maps a control's place and its size each on its own, so the far edges are
// those of the mapped size added to the mapped place.
RECT PixelsOf(HWND dialog, const DialogRect& units) {
    // The place is mapped as a rectangle without extent. With a base width of 7 pixels, x 3 and
    // width 3 each map to 3 * 7 / 4 = 5.25, so 5, and the right edge lies at 10; mapping 6 in one
    // go would give 10.5, rounded to 11.
    RECT place{units.x, units.y, units.x, units.y}, size{0, 0, units.width, units.height};
    MapDialogRect(dialog, &place);
    MapDialogRect(dialog, &size);
    return {place.left, place.top, place.left + size.right, place.top + size.bottom};
}

// GetWindowRect answers in screen coordinates. The rectangle is handed on as two points, and the
// result counts from the corner of the dialog's client area, as PixelsOf does.
RECT PlaceInDialog(HWND dialog, HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Gives "left,top-right,bottom" for the failure message.
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// What a template kind must look like in a real window: its class, and the value its style must
// have under typeMask.
struct KindOnWindows {
    const wchar_t* className;
    // Button types are numbers in the low bits and not flags: BS_AUTORADIOBUTTON is 9 and contains
    // the 1 of BS_DEFPUSHBUTTON, so only comparing the whole masked field tells them apart.
    DWORD typeMask;
    DWORD type;
};

KindOnWindows WindowsKind(ControlKind kind) {
    switch (kind) {
        case ControlKind::DefPushButton: return {L"Button", BS_TYPEMASK, BS_DEFPUSHBUTTON};
        case ControlKind::PushButton: return {L"Button", BS_TYPEMASK, BS_PUSHBUTTON};
        case ControlKind::GroupBox: return {L"Button", BS_TYPEMASK, BS_GROUPBOX};
        case ControlKind::AutoCheckBox: return {L"Button", BS_TYPEMASK, BS_AUTOCHECKBOX};
        case ControlKind::AutoRadioButton: return {L"Button", BS_TYPEMASK, BS_AUTORADIOBUTTON};
        case ControlKind::LeftText: return {L"Static", SS_TYPEMASK, SS_LEFT};
        case ControlKind::Icon: return {L"Static", SS_TYPEMASK, SS_ICON};
        // An edit box has no type field, so its one required flag serves as both mask and value.
        case ControlKind::Edit: return {L"Edit", ES_AUTOHSCROLL, ES_AUTOHSCROLL};
    }
    // Reached only for a value without a case above. A new kind needs its own case, as the null
    // class name given here cannot be compared.
    return {};
}

// The window against the shared template: caption, size, font, and each child in order.
void ExpectMatchesTemplate(HWND dialog, const DialogTemplate& tmpl) {
    EXPECT_EQ(WindowText(dialog), W(tmpl.caption));
    const LONG style = GetWindowLongW(dialog, GWL_STYLE), exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    // WS_CAPTION consists of two bits, so the masked style is compared with the whole set; a test
    // for non-zero would accept half a caption.
    const LONG frame = DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(style & frame, frame);
    // On a child window the first two of these bits mean WS_GROUP and WS_TABSTOP; here, on the
    // dialog itself, they are the caption's boxes.
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_EQ((exStyle & WS_EX_APPWINDOW) != 0, tmpl.appWindow);
    RECT client;
    GetClientRect(dialog, &client);
    // The template's size is that of the client area, without frame and caption, so it is compared
    // with the client rectangle.
    const RECT size = PixelsOf(dialog, {0, 0, tmpl.width, tmpl.height});
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    LOGFONTW font{};
    // An ASSERT here leaves only this function; the calling test goes on after it.
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font));
    HDC screen = GetDC(nullptr);
    // A negative height means the height of the characters without the internal leading. For
    // example, 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels, so -12.
    EXPECT_EQ(font.lfHeight, -MulDiv(tmpl.fontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);

    // The dialog manager creates the controls in template order and the sibling chain keeps that
    // order, so window and template are walked in step. One missing or extra control shifts
    // everything after it.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const DialogControl& control : tmpl.controls) {
        SCOPED_TRACE(std::to_string(control.id) + " at " + std::to_string(control.rect.x) + "," +
                     std::to_string(control.rect.y));
        ASSERT_NE(child, nullptr);
        const KindOnWindows kind = WindowsKind(control.kind);
        const LONG childStyle = GetWindowLongW(child, GWL_STYLE), childEx = GetWindowLongW(child, GWL_EXSTYLE);
        EXPECT_EQ(GetDlgCtrlID(child), control.id);
        // Window class names do not depend on case.
        EXPECT_EQ(_wcsicmp(ClassOf(child).c_str(), kind.className), 0) << ClassOf(child).size();
        EXPECT_EQ(static_cast<DWORD>(childStyle) & kind.typeMask, kind.type);
        EXPECT_EQ(childStyle & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
        // The button control gives the checked radio button of a group a tab stop, so that Tab
        // reaches the pair through its choice.
        const bool checkedRadio =
            control.kind == ControlKind::AutoRadioButton && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
        EXPECT_EQ((childStyle & WS_TABSTOP) != 0, control.tabStop || checkedRadio);
        EXPECT_EQ((childStyle & WS_GROUP) != 0, control.startsGroup);
        // The wstring makes this a comparison of text and not of pointers. The test is for static
        // controls only, since the bit of SS_NOPREFIX means BS_BITMAP on a button.
        if (kind.className == std::wstring(L"Static")) {
            EXPECT_EQ((childStyle & SS_NOPREFIX) != 0, control.noPrefix);
        }
        if (control.kind == ControlKind::Edit) {
            // The system may draw the template's border as a sunken client edge, so either form
            // counts.
            EXPECT_TRUE((childStyle & WS_BORDER) || (childEx & WS_EX_CLIENTEDGE)) << "an edit box has a border";
        }
        const RECT expected = PixelsOf(dialog, control.rect), actual = PlaceInDialog(dialog, child);
        if (control.kind == ControlKind::Icon) {
            // An icon control takes the size of its icon; it keeps its place.
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_NE(SendMessageW(child, STM_GETICON, 0, 0), 0) << "icon 128 is shown";
        } else {
            EXPECT_TRUE(EqualRect(&actual, &expected)) << Show(actual) << " instead of " << Show(expected);
            EXPECT_EQ(WindowText(child), W(control.text));
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // The loop has gone one sibling past the last template control, so a window left over here is
    // one too many.
    EXPECT_EQ(child, nullptr) << "no control beyond the template's";
}

// The room the control's text takes in its font, in pixels, with the mark of a check box or radio
// button and the margins of a button or a group box's caption.
int WidthNeeded(HWND control) {
    const std::wstring text = WindowText(control);
    HDC dc = GetDC(control);
    // A fresh device context has the system font, so the control's own is selected for measuring;
    // the old one must be back before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT extent{0, 0, 0, 0};
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const bool isStatic = ClassOf(control) == L"Static";
    // Normally an & only marks the access key and takes no room, so "&OK" is as wide as "OK". With
    // SS_NOPREFIX it is drawn, and has to be measured as a character.
    const UINT prefix = isStatic && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    // DT_CALCRECT draws nothing and only sets the extent. The text is measured as a single line,
    // so one that would fit only by wrapping counts as too wide.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE | prefix);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const int width = extent.right - extent.left;
    // Plain text has no margins, and the button types tested below have no meaning in a static
    // control's style.
    if (isStatic) return width;
    switch (style & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX:
        case BS_AUTORADIOBUTTON: return width + GetSystemMetrics(SM_CXMENUCHECK) + 4;
        case BS_GROUPBOX: return width + 16;
        // The edge and two more pixels on both sides: with an edge of 2, a caption 40 pixels wide
        // needs 40 + 2 * (2 + 2) = 48.
        default: return width + 2 * (GetSystemMetrics(SM_CXEDGE) + 2);
    }
}

void ExpectTextsFit(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring text = WindowText(child);
        // An edit box scrolls its text and need not fit it. A control without text must not be
        // asked for room for margins alone.
        if (ClassOf(child) == L"Edit" || text.empty()) continue;
        RECT rect;
        GetWindowRect(child, &rect);
        EXPECT_LE(WidthNeeded(child), rect.right - rect.left) << U8(std::u16string(text.begin(), text.end()));
    }
}

TEST(Win32MainDialog, IsTemplate102ControlByControl) {
    ScriptedDialog dialog;
    ASSERT_NE(dialog.hwnd(), nullptr);
    // A few texts spelt out here, so that the shared data is checked too, not only copied.
    EXPECT_EQ(WindowText(dialog.hwnd()), L"Plainleaf (Marrowbook SE Plug-in)");
    EXPECT_EQ(WindowText(GetDlgItem(dialog.hwnd(), IDOK)), L"转换");
    EXPECT_EQ(WindowText(GetDlgItem(dialog.hwnd(), IDC_SPEED_FIRST)), L"速度优先");
    // The four numbers are x, y, width and height in dialog units. After the mapping, right and
    // bottom therefore still hold a size and not an edge, and are compared with differences.
    RECT convert = PlaceInDialog(dialog.hwnd(), GetDlgItem(dialog.hwnd(), IDOK)), place{102, 81, 41, 14};
    MapDialogRect(dialog.hwnd(), &place);
    EXPECT_EQ(convert.left, place.left);
    EXPECT_EQ(convert.top, place.top);
    EXPECT_EQ(convert.right - convert.left, place.right);
    EXPECT_EQ(convert.bottom - convert.top, place.bottom);
    ExpectMatchesTemplate(dialog.hwnd(), MainDialogTemplate(UiLanguage::Chinese));
}

TEST(Win32MainDialog, InEnglishIsTheEnglishTemplate) {
    ScriptedDialog dialog(std::nullopt, UiLanguage::English);
    ASSERT_NE(dialog.hwnd(), nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(dialog.hwnd(), IDOK)), L"Convert");
    EXPECT_EQ(WindowText(GetDlgItem(dialog.hwnd(), IDC_ACCURACY_FIRST)), L"Accuracy first");
    ExpectMatchesTemplate(dialog.hwnd(), MainDialogTemplate(UiLanguage::English));
    HMENU menu = GetSystemMenu(dialog.hwnd(), FALSE);
    wchar_t text[64] = {};
    // The About item is found by its position, the last one, so the test does not depend on the
    // number of items the system puts before it.
    GetMenuStringW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&About Plainleaf...");
}

TEST(Win32MainDialog, EveryTextFitsItsControlInBothLanguages) {
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Chinese");
        ScriptedDialog dialog(std::nullopt, language);
        ASSERT_NE(dialog.hwnd(), nullptr);
        ExpectTextsFit(dialog.hwnd());
    }
}

TEST(Win32MainDialog, OpensCentredWithItsStartStateAndTabOrder) {
    ScriptedDialog dialog;
    HWND hwnd = dialog.hwnd();
    EXPECT_EQ(PathTexts(dialog), std::make_pair(std::wstring(), std::wstring()));
    EXPECT_TRUE(dialog.Checked(IDC_BOOK_INFO));
    EXPECT_FALSE(dialog.Checked(IDC_CHAPTER_TITLES));
    EXPECT_TRUE(dialog.Checked(IDC_SPEED_FIRST));
    EXPECT_FALSE(dialog.Checked(IDC_ACCURACY_FIRST));
    // Focus starts on the first control with a tab stop, which is also the default button, so
    // Enter converts straight away.
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, IDOK));
    EXPECT_EQ(LOWORD(SendMessageW(hwnd, DM_GETDEFID, 0, 0)), IDOK);

    // Tab goes round the controls with a tab stop in template order; of the radio pair, which has
    // none in the template, only the checked button takes part.
    const int tabOrder[] = {IDOK,           IDCANCEL,      IDC_EPUB_PATH,      IDC_TXT_PATH,    IDC_BROWSE_EPUB,
                            IDC_BROWSE_TXT, IDC_BOOK_INFO, IDC_CHAPTER_TITLES, IDC_SPEED_FIRST, IDOK};
    HWND at = GetDlgItem(hwnd, IDOK);
    // Starts at 1, as entry 0 is the button the walk sets out from. The closing IDOK shows that
    // Tab goes round to the beginning.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        at = GetNextDlgTabItem(hwnd, at, FALSE);
        EXPECT_EQ(GetDlgCtrlID(at), tabOrder[i]) << "step " << i;
    }

    MONITORINFO monitor{};
    // GetMonitorInfoW refuses a structure whose size is not filled in.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor));
    RECT window;
    GetWindowRect(hwnd, &window);
    const RECT& work = monitor.rcWork;
    // Compares the gaps on both sides within the work area, which leaves out the taskbar. One
    // pixel is allowed for an odd remainder: a window 301 wide in an area of 1000 leaves 349 and
    // 350.
    EXPECT_LE(std::abs((window.left - work.left) - (work.right - window.right)), 1);
    EXPECT_LE(std::abs((window.top - work.top) - (work.bottom - window.bottom)), 1);

    const LRESULT big = SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0),
                  small = SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0);
    EXPECT_NE(big, 0);
    EXPECT_EQ(big, small);
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYDRAGICON, 0, 0), big);
}

TEST(Win32MainDialog, RadioPairStaysExclusiveAndCheckBoxesToggle) {
    ScriptedDialog dialog;
    // BM_CLICK goes through the button's own handling, so it is the automatic behaviour of the
    // group that clears the other button, not the test.
    SendMessageW(GetDlgItem(dialog.hwnd(), IDC_ACCURACY_FIRST), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.Checked(IDC_ACCURACY_FIRST));
    EXPECT_FALSE(dialog.Checked(IDC_SPEED_FIRST));
    SendMessageW(GetDlgItem(dialog.hwnd(), IDC_CHAPTER_TITLES), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.Checked(IDC_CHAPTER_TITLES));
}

TEST(Win32MainDialog, WindowMenuEndsWithASeparatorAndTheAboutItem) {
    ScriptedDialog dialog;
    // FALSE gives the window's own copy of the menu; TRUE would put the standard one back and lose
    // the added items.
    HMENU menu = GetSystemMenu(dialog.hwnd(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(count - 2), TRUE, &separator));
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
    // The system uses the low four bits of a window command itself, so an item's id must have them
    // clear, as 0x0010 has.
    EXPECT_EQ(GetMenuItemID(menu, count - 1), 0x0010u);
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"关于 Plainleaf(&A)...");
}

// The About box is modal: a timer that fires inside its loop looks at it and closes it.
struct AboutProbe {
    // Shared between AboutBoxesShownBy, which fills it, and the timer callback, which counts the
    // box and runs inspect on it before closing it.
    HWND main = nullptr;
    int shown = 0;
    std::function<void(HWND about)> inspect;
};
// A timer callback has no parameter for data of its own, so the probe is reached through this
// pointer. It is set only while AboutBoxesShownBy runs, so calls must not be nested.
AboutProbe* g_about = nullptr;

BOOL CALLBACK FindOwned(HWND window, LPARAM found) {
    // TRUE goes on with the enumeration. A box that is created but not yet visible is passed over,
    // so it is looked at only once it is fully up.
    if (GetWindow(window, GW_OWNER) != g_about->main || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void CALLBACK LookAtAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND about = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&about));
    if (!about) return;  // not up yet: the timer comes again
    // Stopped before anything else, as inspect or the closing may dispatch messages, and a second
    // firing would count the same box twice.
    KillTimer(nullptr, timer);
    ++g_about->shown;
    if (g_about->inspect) g_about->inspect(about);
    // The same message a click on OK sends; it ends the box's modal loop and with it the waiting
    // SendMessageW in AboutBoxesShownBy.
    SendMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Sends the window command and answers how many About boxes it showed.
int AboutBoxesShownBy(HWND main, WPARAM command, std::function<void(HWND)> inspect = {}) {
    AboutProbe probe{main, 0, std::move(inspect)};
    g_about = &probe;
    // Without a window the system picks the timer's id, so the returned value has to be kept for
    // KillTimer.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, LookAtAboutBox);
    // Returns only when the box has closed again. If the command shows none, it returns at once,
    // no message loop runs to deliver the timer, and the count stays 0.
    SendMessageW(main, WM_SYSCOMMAND, command, 0);
    // Needed when no box came up; otherwise the callback has already stopped the timer and this
    // call does nothing.
    KillTimer(nullptr, timer);
    g_about = nullptr;
    return probe.shown;
}

TEST(Win32AboutBox, OpensForWindowCommands0x10To0x1FOnlyAndIsTemplate100) {
    ScriptedDialog dialog;
    dialog.Type(IDC_EPUB_PATH, L"typed");
    const int shown = AboutBoxesShownBy(dialog.hwnd(), 0x0010, [&](HWND about) {
        EXPECT_FALSE(IsWindowEnabled(dialog.hwnd())) << "the main dialog waits for the box";
        EXPECT_EQ(WindowText(about), L"关于 Plainleaf");
        EXPECT_EQ(WindowText(GetDlgItem(about, IDOK)), L"确定");
        EXPECT_EQ(GetFocus(), GetDlgItem(about, IDOK));
        ExpectMatchesTemplate(about, AboutDialogTemplate(UiLanguage::Chinese));
        ExpectTextsFit(about);
        RECT box, owner;
        GetWindowRect(about, &box);
        GetWindowRect(dialog.hwnd(), &owner);
        // Compares the middles; a pixel is allowed, as halving odd sums drops a half.
        EXPECT_NEAR((box.left + box.right) / 2, (owner.left + owner.right) / 2, 1) << "centred over the dialog";
        EXPECT_NEAR((box.top + box.bottom) / 2, (owner.top + owner.bottom) / 2, 1) << "centred over the dialog";
    });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(IsWindowEnabled(dialog.hwnd()));
    EXPECT_EQ(dialog.Text(IDC_EPUB_PATH), L"typed");
    // The low four bits do not count: 0x001F with them cleared is 0x0010 and opens the box, while
    // 0x0020 remains a different command.
    EXPECT_EQ(AboutBoxesShownBy(dialog.hwnd(), 0x001F), 1);
    EXPECT_EQ(AboutBoxesShownBy(dialog.hwnd(), 0x0020), 0);
    EXPECT_EQ(AboutBoxesShownBy(dialog.hwnd(), 0x0000), 0);
    EXPECT_TRUE(IsWindow(dialog.hwnd()));
}

TEST(Win32AboutBox, InEnglishIsTheEnglishTemplate) {
    ScriptedDialog dialog(std::nullopt, UiLanguage::English);
    const int shown = AboutBoxesShownBy(dialog.hwnd(), 0x0010, [&](HWND about) {
        EXPECT_EQ(WindowText(about), L"About Plainleaf");
        EXPECT_EQ(WindowText(GetDlgItem(about, IDOK)), L"OK");
        ExpectMatchesTemplate(about, AboutDialogTemplate(UiLanguage::English));
        ExpectTextsFit(about);
    });
    EXPECT_EQ(shown, 1);
}

// The UI language Wine starts in follows the locale it is started in (LC_ALL, LC_MESSAGES,
// LANG); the program's dialog speaks it. The suite runs once in a Chinese and once in an English
// locale.
TEST(Win32UserUiLanguage, IsTheOneWineStartsInAndTheDialogSpeaksIt) {
    const UiLanguage expected =
        LanguageOfLocaleVariables(nullptr, std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    EXPECT_EQ(UserUiLanguage(), expected) << "UI language " << GetUserDefaultUILanguage();
    ScriptedDialog dialog(std::nullopt, UserUiLanguage());
    EXPECT_EQ(WindowText(GetDlgItem(dialog.hwnd(), IDOK)), expected == UiLanguage::English ? L"Convert" : L"转换");
}

TEST(Win32MainDialog, EnterConvertsAndEscapeEndsTheDialog) {
    ScriptedDialog dialog;
    HWND hwnd = dialog.hwnd();
    // The key message is built by hand and given straight to the dialog manager, so nothing has to
    // be in the queue. With both paths empty, Convert answers with the box about the book.
    MSG enter{GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(hwnd, &enter));
    ASSERT_EQ(dialog.boxes.size(), 1u);
    EXPECT_EQ(dialog.boxes[0].text, L"请选择正确的Epub文件！");
    EXPECT_TRUE(IsWindow(hwnd));
    MSG escape{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // Escape becomes the IDCANCEL command. The handle was copied at the start, so it can still be
    // asked about after the window has gone.
    EXPECT_TRUE(IsDialogMessageW(hwnd, &escape));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Win32MainDialog, TheCloseBoxEndsTheDialog) {
    ScriptedDialog dialog;
    HWND hwnd = dialog.hwnd();
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The dialog manager posts the close box's IDCANCEL; a loop delivers it.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Win32WaitCursor, ShowsWhileTheCoreIsBusyAndGoesAfterwards) {
    // Takes the hooks out again however the test ends, so that later tests run without them.
    struct Hooks {
        Hooks() { InstallWaitCursor(); }
        ~Hooks() { SetBusyHooks(nullptr, nullptr); }
    } hooks;
    // The system's cursors are shared, so loading one twice gives the same handle and comparing
    // handles is enough.
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT), arrow = LoadCursorW(nullptr, IDC_ARROW);
    {
        BusyScope busy;
        EXPECT_EQ(GetCursor(), wait);
    }
    // The end of the scope brings the arrow; the cursor is checked outside the inner block because
    // the destructor does the work.
    EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
