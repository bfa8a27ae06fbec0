// zek-e2e-probe: reads the running panel's device tree and clicks its controls from
// another process, the way an accessibility tool would: tree-view and tab messages
// whose arguments are pointers get memory allocated inside the panel's process.
// The panel carries no test hook of its own for this.
//
//   zek-e2e-probe tree                        one line per node: depth, selected, picture
//                                             index, text
//   zek-e2e-probe click-node <text>           clicks the first node containing <text>
//   zek-e2e-probe click-slot <text> <k>       clicks slot node k of that device node
//   zek-e2e-probe show-page <index>           clicks that page's tab
//   zek-e2e-probe click-control <id>          clicks a control's centre
//   zek-e2e-probe check-box <text>            clicks the check box of that device node
//   zek-e2e-probe box <text>                  that node's box: 1 checked, 0 not, -1 none
//   zek-e2e-probe status-text <k>             the text of status bar panel k
//   zek-e2e-probe message-box                 every open message box's text, one box
//                                             a line ("|" between its lines)
//   zek-e2e-probe close-boxes                 presses OK on every open message box
//   zek-e2e-probe open-file <path>            types <path> into the panel's open dialog,
//                                             presses its OK button and waits for it to
//                                             close
//   zek-e2e-probe pointer-spot                screen point over the status bar: "x y"
//   zek-e2e-probe device-change               posts the panel a WM_DEVICECHANGE
//                                             (DBT_DEVNODES_CHANGED), as Windows does
//   zek-e2e-probe hold [LOG]                  keeps a hidden window on the desktop
//                                             until the process is ended; LOG gets
//                                             a line per WM_DEVICECHANGE it receives
//   zek-e2e-probe desktop                     0 once this process can make a window:
//                                             Wine's desktop process is up
//   zek-e2e-probe serve                       prints "ready", then runs one command per
//                                             line of stdin, each answer ending in
//                                             "status N" (N: the exit status below)
// Serving spares the end-to-end run a Wine process start per command.
//
// Exit status: 0 done, 1 no panel window, 2 no such node or control, 3 usage,
// 4 the open dialog did not close.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/windows/window/layout.h"

namespace {

// Generous, and without SMTO_ABORTIFHUNG: a loaded emulated guest can leave the
// panel's thread too busy for Wine's five-second "hung" test.
constexpr UINT kSendLimitMs = 20000;
constexpr int kTextCapacity = 512;
constexpr int kExitNoWindow = 1;
constexpr int kExitNotFound = 2;
constexpr int kExitUsage = 3;
constexpr int kExitStillOpen = 4;
constexpr DWORD kDialogPollMs = 100;
constexpr DWORD kDialogCloseLimitMs = 15000;
constexpr WPARAM kDevNodesChanged = 0x0007;  // DBT_DEVNODES_CHANGED, from dbt.h
// A message box's text control, and the class of the dialog that holds it.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr wchar_t kDialogClass[] = L"#32770";
// The open dialog's file name box: a combo box (cmb13) or, in older forms, an edit (edt1).
constexpr int kFileNameCombo = 0x047C;
constexpr int kFileNameEdit = 0x0480;
// The state image index of a check box node, shifted as TVIS_STATEIMAGEMASK holds it.
constexpr UINT kStateImageShift = 12;
constexpr UINT kCheckedImage = 2;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

LRESULT Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kSendLimitMs, &result)) {
    return 0;
  }
  return static_cast<LRESULT>(result);
}

// A block of memory inside another process, for messages that take a pointer.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, std::size_t size) : size_(size) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    process_ =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    if (process_ != nullptr) {
      base_ = static_cast<char*>(
          VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
  }
  ~RemoteBlock() {
    if (base_ != nullptr) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  bool Ok() const { return base_ != nullptr; }
  char* At(std::size_t offset) const { return base_ + offset; }
  bool Write(std::size_t offset, const void* bytes, std::size_t count) const {
    return offset + count <= size_ &&
           WriteProcessMemory(process_, base_ + offset, bytes, count, nullptr);
  }
  bool Read(std::size_t offset, void* bytes, std::size_t count) const {
    return offset + count <= size_ &&
           ReadProcessMemory(process_, base_ + offset, bytes, count, nullptr);
  }

 private:
  std::size_t size_;
  HANDLE process_ = nullptr;
  char* base_ = nullptr;
};

HWND FindControl(HWND parent, zek::win::ControlId id) {
  struct Search {
    int id;
    HWND found;
  } search{static_cast<int>(id), nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct Node {
  HTREEITEM item;
  int depth;
  bool selected;
  int image;
  std::string text;
};

// Every node in display order (pre-order), with its text read inside the panel.
std::vector<Node> ReadTree(HWND tree) {
  std::vector<Node> nodes;
  RemoteBlock block(tree, sizeof(TVITEMW) + kTextCapacity * sizeof(wchar_t));
  if (!block.Ok()) {
    std::printf("error: no memory in the panel's process (%lu)\n", GetLastError());
    return nodes;
  }
  const auto visit = [&](auto& self, HTREEITEM item, int depth) -> void {
    for (; item != nullptr;
         item = reinterpret_cast<HTREEITEM>(
             Send(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
      TVITEMW request{};
      request.mask = TVIF_TEXT | TVIF_STATE | TVIF_IMAGE | TVIF_HANDLE;
      request.hItem = item;
      request.stateMask = TVIS_SELECTED;
      request.pszText = reinterpret_cast<wchar_t*>(block.At(sizeof(TVITEMW)));
      request.cchTextMax = kTextCapacity;
      block.Write(0, &request, sizeof request);
      Send(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.At(0)));
      TVITEMW answer{};
      std::wstring text(kTextCapacity, L'\0');
      block.Read(0, &answer, sizeof answer);
      block.Read(sizeof(TVITEMW), text.data(), kTextCapacity * sizeof(wchar_t));
      text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
      nodes.push_back(
          {item, depth, (answer.state & TVIS_SELECTED) != 0, answer.iImage, Utf8(text)});
      self(self,
           reinterpret_cast<HTREEITEM>(
               Send(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
           depth + 1);
    }
  };
  visit(visit, reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
  return nodes;
}

// The rectangle a tree or tab message fills in inside the panel's process.
bool RemoteRect(HWND window, UINT message, WPARAM wparam, const RECT& in, RECT& out) {
  RemoteBlock block(window, sizeof(RECT));
  if (!block.Ok() || !block.Write(0, &in, sizeof in)) return false;
  if (!Send(window, message, wparam, reinterpret_cast<LPARAM>(block.At(0)))) return false;
  return block.Read(0, &out, sizeof out);
}

void PostClick(HWND target, POINT point) {
  const LPARAM where = MAKELPARAM(point.x, point.y);
  PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageW(target, WM_LBUTTONUP, 0, where);
}

POINT Centre(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

int ClickNode(HWND tree, const Node& node) {
  RECT in{};
  static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
  std::memcpy(&in, &node.item, sizeof node.item);  // TVM_GETITEMRECT reads the item here
  RECT rect{};
  if (!RemoteRect(tree, TVM_GETITEMRECT, TRUE, in, rect)) return kExitNotFound;
  PostClick(tree, Centre(rect));
  return 0;
}

// A real click on a node's check box: the first point left of its text that the tree
// says lies on the state image.
int ClickCheckBox(HWND tree, const Node& node) {
  RECT in{};
  std::memcpy(&in, &node.item, sizeof node.item);
  RECT text{};
  if (!RemoteRect(tree, TVM_GETITEMRECT, TRUE, in, text)) return kExitNotFound;
  RemoteBlock block(tree, sizeof(TVHITTESTINFO));
  if (!block.Ok()) return kExitNotFound;
  for (LONG x = text.left; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, (text.top + text.bottom) / 2};
    block.Write(0, &hit, sizeof hit);
    Send(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(block.At(0)));
    block.Read(0, &hit, sizeof hit);
    if (hit.hItem == node.item && (hit.flags & TVHT_ONITEMSTATEICON) != 0) {
      PostClick(tree, hit.pt);
      return 0;
    }
  }
  return kExitNotFound;
}

int CheckState(HWND tree, const Node& node) {
  const UINT state = static_cast<UINT>(
      Send(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node.item), TVIS_STATEIMAGEMASK));
  const UINT image = state >> kStateImageShift;
  if (image == 0) return -1;
  return image == kCheckedImage ? 1 : 0;
}

std::wstring WindowText(HWND window) {
  std::wstring text(kTextCapacity, L'\0');
  const int length = GetWindowTextW(window, text.data(), kTextCapacity);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

// The panel process's dialogs that hold a control with the given id.
std::vector<HWND> DialogsWith(HWND panel, int control_id) {
  struct Search {
    DWORD process;
    int control_id;
    std::vector<HWND> found;
  } search{0, control_id, {}};
  GetWindowThreadProcessId(panel, &search.process);
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == s->process && GetClassNameW(window, name, 16) > 0 &&
            std::wcscmp(name, kDialogClass) == 0 && GetDlgItem(window, s->control_id) != nullptr) {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> MessageBoxes(HWND panel) {
  return DialogsWith(panel, kMessageBoxTextId);
}

// Done once the dialog has gone and the panel's UI thread is back in its message
// loop: the file is then read and the script list filled (a click that came
// sooner would land while the dialog is still up). A dialog that stays is
// reported, so that the caller can press OK again.
int OpenFile(HWND panel, const std::string& path) {
  const std::wstring wide = Wide(path);
  for (const int id : {kFileNameCombo, kFileNameEdit}) {
    for (HWND dialog : DialogsWith(panel, id)) {
      SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
      for (DWORD waited = 0; IsWindow(dialog); waited += kDialogPollMs) {
        if (waited >= kDialogCloseLimitMs) return kExitStillOpen;
        Sleep(kDialogPollMs);
      }
      DWORD_PTR ignored = 0;
      return SendMessageTimeoutW(panel, WM_NULL, 0, 0, SMTO_NORMAL, kSendLimitMs, &ignored) != 0
                 ? 0
                 : kExitNoWindow;
    }
  }
  return kExitNotFound;
}

const Node* FindNode(const std::vector<Node>& nodes, const std::string& text) {
  for (const Node& node : nodes) {
    if (node.text.find(text) != std::string::npos) return &node;
  }
  return nullptr;
}

// Whether Wine's desktop process (explorer) serves windows yet: a process that
// finds it missing has no window driver for good, so each check is a new process.
int CheckDesktop() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return kExitNoWindow;
  DestroyWindow(window);
  return 0;
}

std::FILE* g_device_change_log = nullptr;

// Writes down every WM_DEVICECHANGE that reaches this top-level window, as a witness
// of what the system broadcast to every window, the panel's included.
LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DEVICECHANGE && g_device_change_log != nullptr) {
    std::fprintf(g_device_change_log, "%llu WM_DEVICECHANGE 0x%04llx\n",
                 static_cast<unsigned long long>(GetTickCount64()),
                 static_cast<unsigned long long>(wparam));
    std::fflush(g_device_change_log);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Keeps the desktop in use: Wine's desktop process ends when no program has a
// window on it, and the next program would have to start it again.
int HoldDesktop(const std::string& log_path) {
  if (!log_path.empty()) g_device_change_log = std::fopen(log_path.c_str(), "a");
  WNDCLASSW holder_class{};
  holder_class.lpfnWndProc = HolderProc;
  holder_class.hInstance = GetModuleHandleW(nullptr);
  holder_class.lpszClassName = L"ZekE2eHolder";
  RegisterClassW(&holder_class);
  HWND window = CreateWindowExW(0, holder_class.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, holder_class.hInstance, nullptr);
  if (window == nullptr) return kExitNoWindow;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return kExitUsage;
  if (args.size() == 1 && args[0] == "desktop") return CheckDesktop();
  if (!args.empty() && args[0] == "hold" && args.size() <= 2) {
    return HoldDesktop(args.size() == 2 ? args[1] : std::string());
  }
  HWND panel = FindWindowW(L"TFormMain", nullptr);
  if (panel == nullptr) return kExitNoWindow;
  HWND tree = FindControl(panel, zek::win::ControlId::Tree);
  const std::string& verb = args[0];
  if (verb == "tree" && args.size() == 1) {
    if (tree == nullptr) return kExitNotFound;
    if (Send(tree, TVM_GETCOUNT, 0, 0) == 0) std::printf("error: the tree answers no count\n");
    for (const Node& node : ReadTree(tree)) {
      std::printf("%d %d %d %s\n", node.depth, node.selected ? 1 : 0, node.image,
                  node.text.c_str());
    }
    return 0;
  }
  if (verb == "click-node" && args.size() == 2) {
    const std::vector<Node> nodes = ReadTree(tree);
    const Node* node = FindNode(nodes, args[1]);
    return node == nullptr ? kExitNotFound : ClickNode(tree, *node);
  }
  if (verb == "click-slot" && args.size() == 3) {
    const std::vector<Node> nodes = ReadTree(tree);
    const Node* device = FindNode(nodes, args[1]);
    if (device == nullptr) return kExitNotFound;
    const int slot = std::atoi(args[2].c_str());
    for (const Node* node = device + 1; node < nodes.data() + nodes.size(); ++node) {
      if (node->depth <= device->depth) break;
      if (node - device - 1 == slot) return ClickNode(tree, *node);
    }
    return kExitNotFound;
  }
  if (verb == "show-page" && args.size() == 2) {
    HWND tabs = FindControl(panel, zek::win::ControlId::Pages);
    RECT rect{};
    if (tabs == nullptr || !RemoteRect(tabs, TCM_GETITEMRECT,
                                       static_cast<WPARAM>(std::atoi(args[1].c_str())), {}, rect)) {
      return kExitNotFound;
    }
    PostClick(tabs, Centre(rect));
    return 0;
  }
  if (verb == "click-control" && args.size() == 2) {
    HWND control = FindControl(panel, static_cast<zek::win::ControlId>(std::atoi(args[1].c_str())));
    if (control == nullptr) return kExitNotFound;
    RECT client{};
    GetClientRect(control, &client);
    PostClick(control, Centre(client));
    return 0;
  }
  if (verb == "device-change" && args.size() == 1) {
    return PostMessageW(panel, WM_DEVICECHANGE, kDevNodesChanged, 0) ? 0 : kExitNotFound;
  }
  if ((verb == "check-box" || verb == "box") && args.size() == 2) {
    const std::vector<Node> nodes = ReadTree(tree);
    const Node* node = FindNode(nodes, args[1]);
    if (node == nullptr) return kExitNotFound;
    if (verb == "check-box") return ClickCheckBox(tree, *node);
    std::printf("%d\n", CheckState(tree, *node));
    return 0;
  }
  if (verb == "status-text" && args.size() == 2) {
    HWND status = FindControl(panel, zek::win::ControlId::StatusBar);
    if (status == nullptr) return kExitNotFound;
    RemoteBlock block(status, kTextCapacity * sizeof(wchar_t));
    if (!block.Ok()) return kExitNotFound;
    Send(status, SB_GETTEXTW, static_cast<WPARAM>(std::atoi(args[1].c_str())),
         reinterpret_cast<LPARAM>(block.At(0)));
    std::wstring text(kTextCapacity, L'\0');
    block.Read(0, text.data(), kTextCapacity * sizeof(wchar_t));
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    std::printf("%s\n", Utf8(text).c_str());
    return 0;
  }
  if (verb == "message-box" && args.size() == 1) {
    for (HWND box : MessageBoxes(panel)) {
      std::string text = Utf8(WindowText(GetDlgItem(box, kMessageBoxTextId)));
      std::erase(text, '\r');
      for (char& c : text) {
        if (c == '\n') c = '|';
      }
      std::printf("%s\n", text.c_str());
    }
    return 0;
  }
  if (verb == "open-file" && args.size() == 2) return OpenFile(panel, args[1]);
  if (verb == "close-boxes" && args.size() == 1) {
    for (HWND box : MessageBoxes(panel)) PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (verb == "pointer-spot" && args.size() == 1) {
    HWND status = FindControl(panel, zek::win::ControlId::StatusBar);
    RECT rect{};
    if (status == nullptr || !GetWindowRect(status, &rect)) return kExitNotFound;
    const POINT spot = Centre(rect);
    std::printf("%ld %ld\n", spot.x, spot.y);
    return 0;
  }
  return kExitUsage;
}

int Serve() {
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    std::printf("status %d\n", Run(args));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  const int status = args.size() == 1 && args[0] == "serve" ? Serve() : Run(args);
  std::fflush(stdout);
  return status;
}
