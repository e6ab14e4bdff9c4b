/* uia_tree.exe: prints the UI Automation tree of Velarin's window as a screen
 * reader on Windows (Narrator, NVDA) gets it, for tests/windows/check-uia.sh.
 *
 *   uia_tree.exe [--patterns] [TITLE]
 *
 * TITLE is the top-level window's title ("Velarin V1.1" by default). One line
 * per element, depth first in tree order, two spaces of indentation a level:
 * the control type, the name in double quotes, for an edit its value, and
 * "[focus]" on the elements that have the keyboard focus, UTF-8 on stdout:
 *
 *   Window "Velarin V1.1" [focus]
 *     Edit "车灯离地高度" value: 0x80004001
 *
 * An edit's value comes from the Value pattern, else from the Value property;
 * when neither answers, the line gives the pattern's HRESULT. --patterns adds
 * to every line what the Value, Invoke, SelectionItem and Toggle patterns
 * answer (ok, or the HRESULT).
 *
 * Wine 10 answers E_NOTIMPL to get_RawViewWalker, get_ControlViewWalker,
 * GetCurrentPropertyValue and GetCurrentPattern, so the walker is made from
 * the raw view's condition and properties are read with
 * GetCurrentPropertyValueEx. A walker made from the control view's condition
 * gives the window without its children there, although every element says
 * it is a control element. Exit status: 0, 1 when no window has the title,
 * 2 when UI Automation is missing (Wine 8: REGDB_E_CLASSNOTREG), 3 when the
 * window's element cannot be read. */
#define COBJMACROS
#include <windows.h>

#include <ole2.h>
#include <uiautomation.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static IUIAutomation *uia;
static BOOL show_patterns;

/* Writes UTF-16 text to stdout as UTF-8 bytes, past the console's code page. */
static void put(const wchar_t *text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char *bytes = size > 0 ? malloc(size) : NULL;
    DWORD written;
    if (!bytes)
        return;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, size, NULL, NULL);
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size - 1, &written, NULL);
    free(bytes);
}

/* Writes TEXT in double quotes, a line break in it as \n or \r. */
static void put_quoted(const wchar_t *text)
{
    put(L"\"");
    for (; text && *text; text++) {
        wchar_t one[2] = {*text, 0};
        put(*text == L'\n' ? L"\\n" : *text == L'\r' ? L"\\r" : one);
    }
    put(L"\"");
}

static void put_hresult(HRESULT hr)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lx", (unsigned long)hr);
    put(text);
}

static const wchar_t *type_name(CONTROLTYPEID type)
{
    /* UIA_ButtonControlTypeId (50000) to UIA_AppBarControlTypeId (50040). */
    static const wchar_t *const names[] = {
        L"Button",      L"Calendar",    L"CheckBox",  L"ComboBox",     L"Edit",     L"Hyperlink",
        L"Image",       L"ListItem",    L"List",      L"Menu",         L"MenuBar",  L"MenuItem",
        L"ProgressBar", L"RadioButton", L"ScrollBar", L"Slider",       L"Spinner",  L"StatusBar",
        L"Tab",         L"TabItem",     L"Text",      L"ToolBar",      L"ToolTip",  L"Tree",
        L"TreeItem",    L"Custom",      L"Group",     L"Thumb",        L"DataGrid", L"DataItem",
        L"Document",    L"SplitButton", L"Window",    L"Pane",         L"Header",   L"HeaderItem",
        L"Table",       L"TitleBar",    L"Separator", L"SemanticZoom", L"AppBar"};
    if (type >= UIA_ButtonControlTypeId && type <= UIA_AppBarControlTypeId)
        return names[type - UIA_ButtonControlTypeId];
    return L"Unknown";
}

/* Reads property ID; succeeds with a VARIANT of type TYPE in VALUE, which the
 * caller clears. */
static HRESULT property(IUIAutomationElement *element, PROPERTYID id, VARTYPE type, VARIANT *value)
{
    HRESULT hr = IUIAutomationElement_GetCurrentPropertyValueEx(element, id, TRUE, value);
    if (SUCCEEDED(hr) && V_VT(value) != type) {
        VariantClear(value);
        hr = E_FAIL;
    }
    return hr;
}

static void put_value(IUIAutomationElement *element)
{
    IUnknown *pattern = NULL;
    BSTR text = NULL;
    VARIANT value;
    HRESULT hr = IUIAutomationElement_GetCurrentPattern(element, UIA_ValuePatternId, &pattern);
    if (SUCCEEDED(hr) && !pattern)
        hr = E_POINTER;
    if (SUCCEEDED(hr))
        hr =
            IUIAutomationValuePattern_get_CurrentValue((IUIAutomationValuePattern *)pattern, &text);
    if (pattern)
        IUnknown_Release(pattern);
    put(L" value: ");
    if (SUCCEEDED(hr)) {
        put_quoted(text);
        SysFreeString(text);
        return;
    }
    VariantInit(&value);
    if (SUCCEEDED(property(element, UIA_ValueValuePropertyId, VT_BSTR, &value))) {
        put_quoted(V_BSTR(&value));
        VariantClear(&value);
        return;
    }
    put_hresult(hr);
}

static void put_patterns(IUIAutomationElement *element)
{
    static const struct {
        PATTERNID id;
        const wchar_t *name;
    } patterns[] = {{UIA_ValuePatternId, L" Value="},
                    {UIA_InvokePatternId, L" Invoke="},
                    {UIA_SelectionItemPatternId, L" SelectionItem="},
                    {UIA_TogglePatternId, L" Toggle="}};
    for (size_t i = 0; i < sizeof patterns / sizeof *patterns; i++) {
        IUnknown *pattern = NULL;
        HRESULT hr = IUIAutomationElement_GetCurrentPattern(element, patterns[i].id, &pattern);
        put(patterns[i].name);
        if (SUCCEEDED(hr) && pattern)
            put(L"ok");
        else
            put_hresult(SUCCEEDED(hr) ? E_POINTER : hr);
        if (pattern)
            IUnknown_Release(pattern);
    }
}

static void put_element(IUIAutomationElement *element, int depth)
{
    CONTROLTYPEID type = 0;
    BSTR name = NULL;
    VARIANT focus;
    for (int i = 0; i < depth; i++)
        put(L"  ");
    IUIAutomationElement_get_CurrentControlType(element, &type);
    IUIAutomationElement_get_CurrentName(element, &name);
    put(type_name(type));
    put(L" ");
    put_quoted(name);
    SysFreeString(name);
    if (type == UIA_EditControlTypeId)
        put_value(element);
    VariantInit(&focus);
    if (SUCCEEDED(property(element, UIA_HasKeyboardFocusPropertyId, VT_BOOL, &focus)) &&
        V_BOOL(&focus))
        put(L" [focus]");
    if (show_patterns)
        put_patterns(element);
    put(L"\n");
}

static void walk(IUIAutomationTreeWalker *walker, IUIAutomationElement *element, int depth)
{
    IUIAutomationElement *child = NULL;
    put_element(element, depth);
    IUIAutomationTreeWalker_GetFirstChildElement(walker, element, &child);
    while (child) {
        IUIAutomationElement *next = NULL;
        walk(walker, child, depth + 1);
        IUIAutomationTreeWalker_GetNextSiblingElement(walker, child, &next);
        IUIAutomationElement_Release(child);
        child = next;
    }
}

int wmain(int argc, wchar_t **argv)
{
    const wchar_t *title = L"Velarin V1.1";
    IUIAutomationElement *window = NULL;
    IUIAutomationCondition *raw_view = NULL;
    IUIAutomationTreeWalker *walker = NULL;
    HRESULT hr;
    HWND hwnd;

    for (int i = 1; i < argc; i++) {
        if (wcscmp(argv[i], L"--patterns") == 0)
            show_patterns = TRUE;
        else
            title = argv[i];
    }
    CoInitializeEx(NULL, COINIT_MULTITHREADED);
    hr = CoCreateInstance(&CLSID_CUIAutomation, NULL, CLSCTX_INPROC_SERVER, &IID_IUIAutomation,
                          (void **)&uia);
    if (FAILED(hr)) {
        fprintf(stderr,
                "uia_tree: no UI Automation here: CoCreateInstance(CUIAutomation) gave 0x%08lx\n",
                (unsigned long)hr);
        return 2;
    }
    hwnd = FindWindowW(NULL, title);
    if (!hwnd) {
        fprintf(stderr, "uia_tree: no top-level window has the title %ls\n", title);
        return 1;
    }
    hr = IUIAutomation_ElementFromHandle(uia, hwnd, &window);
    if (SUCCEEDED(hr))
        hr = IUIAutomation_get_RawViewCondition(uia, &raw_view);
    if (SUCCEEDED(hr))
        hr = IUIAutomation_CreateTreeWalker(uia, raw_view, &walker);
    if (FAILED(hr) || !window || !walker) {
        fprintf(stderr, "uia_tree: cannot read the window's element: 0x%08lx\n", (unsigned long)hr);
        return 3;
    }
    walk(walker, window, 0);
    IUIAutomationTreeWalker_Release(walker);
    IUIAutomationCondition_Release(raw_view);
    IUIAutomationElement_Release(window);
    IUIAutomation_Release(uia);
    CoUninitialize();
    return 0;
}
