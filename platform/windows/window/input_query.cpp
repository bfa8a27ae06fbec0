#include "platform/windows/window/input_query.h"

#include <algorithm>
#include <cstdint>

#include "common/texts.h"
#include "platform/windows/window/dpi_queries.h"
#include "platform/windows/window/guard.h"
#include "platform/windows/window/layout.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

// Layout at 96 DPI.
constexpr int kMargin = 12;
constexpr int kPromptHeight = 17;
constexpr int kEditHeight = 23;
constexpr int kFieldGap = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
constexpr int kMinClientWidth = 320;
constexpr int kMaxClientWidth = 640;
// Room beside the title in the caption bar (icon, close button).
constexpr int kCaptionAllowance = 90;
constexpr int kFirstEditId = 1000;

struct QueryState {
  HFONT font;
  std::wstring title;
  std::vector<std::wstring> prompts;
  std::vector<std::wstring> texts;
};

int TextWidth(HWND hwnd, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return size.cx;
}

HWND AddControl(HWND dialog, const wchar_t* window_class, const std::wstring& text, DWORD style,
                DWORD ex_style, int id, RECT rc, HFONT font) {
  HWND control =
      CreateWindowExW(ex_style, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, rc.left,
                      rc.top, rc.right - rc.left, rc.bottom - rc.top, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void BuildDialog(HWND dialog, QueryState& state) {
  const int dpi = ProcessDpi().WindowDpi(dialog);
  auto px = [dpi](int length) { return ScaleToDpi(length, dpi); };
  SetWindowTextW(dialog, state.title.c_str());

  int client_width = TextWidth(dialog, state.font, state.title) + px(kCaptionAllowance);
  client_width = std::clamp(client_width, px(kMinClientWidth), px(kMaxClientWidth));
  const int field_width = client_width - 2 * px(kMargin);

  int y = px(kMargin);
  HWND first_edit = nullptr;
  for (std::size_t i = 0; i < state.prompts.size(); ++i) {
    const int x = px(kMargin);
    AddControl(dialog, L"STATIC", state.prompts[i], SS_LEFT | SS_NOPREFIX, 0, -1,
               {x, y, x + field_width, y + px(kPromptHeight)}, state.font);
    y += px(kPromptHeight);
    HWND edit = AddControl(dialog, L"EDIT", state.texts[i], ES_AUTOHSCROLL | WS_TABSTOP,
                           WS_EX_CLIENTEDGE, kFirstEditId + static_cast<int>(i),
                           {x, y, x + field_width, y + px(kEditHeight)}, state.font);
    if (first_edit == nullptr) first_edit = edit;
    y += px(kEditHeight) + px(kFieldGap);
  }
  y += px(kFieldGap);
  const int cancel_left = client_width - px(kMargin) - px(kButtonWidth);
  const int ok_left = cancel_left - px(kButtonGap) - px(kButtonWidth);
  AddControl(dialog, L"BUTTON", Wide(texts::kDialogOk), BS_DEFPUSHBUTTON | WS_TABSTOP, 0, IDOK,
             {ok_left, y, ok_left + px(kButtonWidth), y + px(kButtonHeight)}, state.font);
  AddControl(dialog, L"BUTTON", Wide(texts::kDialogCancel), BS_PUSHBUTTON | WS_TABSTOP, 0, IDCANCEL,
             {cancel_left, y, cancel_left + px(kButtonWidth), y + px(kButtonHeight)}, state.font);
  const int client_height = y + px(kButtonHeight) + px(kMargin);

  const RECT outer = ProcessDpi().OuterRect(
      {0, 0, client_width, client_height}, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)),
      static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)), dpi);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // Centred over the owner, as the main window is centred on the desktop.
  RECT owner_rect{};
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner == nullptr || !GetWindowRect(owner, &owner_rect)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner_rect, 0);
  }
  const int left = owner_rect.left + (owner_rect.right - owner_rect.left - width) / 2;
  const int top = owner_rect.top + (owner_rect.bottom - owner_rect.top - height) / 2;
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  if (first_edit != nullptr) {
    SetFocus(first_edit);
    SendMessageW(first_edit, EM_SETSEL, 0, -1);
  }
}

void CollectTexts(HWND dialog, QueryState& state) {
  for (std::size_t i = 0; i < state.texts.size(); ++i) {
    HWND edit = GetDlgItem(dialog, kFirstEditId + static_cast<int>(i));
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    state.texts[i] = std::move(text);
  }
}

INT_PTR CALLBACK QueryProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return GuardedCall(dialog, [&]() -> INT_PTR {
    switch (message) {
      case WM_INITDIALOG: {
        auto* state = reinterpret_cast<QueryState*>(lparam);
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        BuildDialog(dialog, *state);
        return FALSE;  // focus is set
      }
      case WM_COMMAND: {
        auto* state = reinterpret_cast<QueryState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        const int id = LOWORD(wparam);
        if (id == IDOK && state != nullptr) {
          CollectTexts(dialog, *state);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        if (id == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        return FALSE;
      }
      default:
        return FALSE;
    }
  });
}

// An empty in-memory dialog template; BuildDialog adds the controls. The template
// is a DLGTEMPLATE followed by three empty words (menu, class, title), DWORD-aligned.
std::vector<std::uint32_t> EmptyTemplate() {
  struct Empty {
    DLGTEMPLATE header;
    WORD menu;
    WORD window_class;
    WORD title;
  };
  std::vector<std::uint32_t> storage((sizeof(Empty) + 3) / 4 + 1, 0);
  auto* empty = reinterpret_cast<Empty*>(storage.data());
  empty->header.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  empty->header.cdit = 0;
  empty->header.cx = 200;  // resized when built
  empty->header.cy = 100;
  return storage;
}

}  // namespace

std::optional<std::vector<std::string>> RunInputQuery(HWND owner, HFONT font,
                                                      std::string_view title,
                                                      std::span<const std::string_view> prompts,
                                                      std::span<const std::string> initial_texts) {
  QueryState state{font, Wide(title), {}, {}};
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    state.prompts.push_back(Wide(prompts[i]));
    state.texts.push_back(i < initial_texts.size() ? Wide(initial_texts[i]) : std::wstring());
  }
  const std::vector<std::uint32_t> dialog_template = EmptyTemplate();
  const INT_PTR result = DialogBoxIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog_template.data()),
      owner, QueryProc, reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return std::nullopt;
  std::vector<std::string> texts;
  for (const std::wstring& text : state.texts) texts.push_back(Narrow(text));
  return texts;
}

}  // namespace zek::win
