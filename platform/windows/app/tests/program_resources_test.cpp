// The built programs' resources, read from their files as Explorer reads them:
// the icon group with every size, the icon's pixels, the version resource with the
// project's version, and the icon as LoadImageW hands it to a window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Group icon directory in a resource (little-endian):
//   0 u16 reserved | 2 u16 type 1 | 4 u16 count, then per image 14 bytes:
//   0 u8 width (0 = 256) | 1 u8 height | 2 u8 colours | 3 u8 reserved
//   4 u16 planes | 6 u16 bits per pixel | 8 u32 bytes | 12 u16 RT_ICON id
constexpr std::size_t kGroupHeaderBytes = 6;
constexpr std::size_t kGroupEntryBytes = 14;
constexpr std::size_t kEntryIdOffset = 12;
constexpr std::size_t kEntryBitsOffset = 6;
constexpr int kLargestIcon = 256;
constexpr std::size_t kInfoHeaderBytes = 40;

struct Program {
  const char* relative_path;
  const char* file_name;
  const char* test_name;
};

const Program kPrograms[] = {{ZEK_PANEL_RELATIVE_PATH, "zek-panel.exe", "Panel"},
                             {ZEK_DEMO_RELATIVE_PATH, "zek-panel-demo.exe", "Demo"}};

std::wstring BesideThisTest(const char* relative) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path = module;
  path.erase(path.find_last_of(L"\\/") + 1);
  for (const char* c = relative; *c != 0; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
  return path;
}

std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

unsigned Get16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}

// The program file mapped as data: resources only, no code runs.
class ResourceFile {
 public:
  explicit ResourceFile(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ResourceFile() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  HMODULE module() const { return module_; }

  std::vector<std::uint8_t> Bytes(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module_, found)));
    return std::vector<std::uint8_t>(data, data + SizeofResource(module_, found));
  }

  // The resource id Explorer takes for the icon: the first group in the file.
  std::vector<WORD> GroupIconIds() const {
    std::vector<WORD> ids;
    EnumResourceNamesW(
        module_, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
          auto* out = reinterpret_cast<std::vector<WORD>*>(param);
          out->push_back(IS_INTRESOURCE(name) ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0);
          return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&ids));
    return ids;
  }

 private:
  HMODULE module_;
};

class ProgramResources : public ::testing::TestWithParam<Program> {
 protected:
  std::wstring Path() const { return BesideThisTest(GetParam().relative_path); }
};

TEST_P(ProgramResources, FirstIconGroupHoldsEverySize) {
  const ResourceFile file(Path());
  ASSERT_NE(file.module(), nullptr);
  const std::vector<WORD> groups = file.GroupIconIds();
  ASSERT_FALSE(groups.empty());
  ASSERT_NE(groups.front(), 0) << "a named icon group would sort before the numbered one";

  const std::vector<std::uint8_t> group =
      file.Bytes(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(groups.front()));
  ASSERT_GE(group.size(), kGroupHeaderBytes);
  const unsigned count = Get16(&group[4]);
  ASSERT_EQ(group.size(), kGroupHeaderBytes + count * kGroupEntryBytes);
  std::set<int> sizes;
  for (unsigned i = 0; i < count; ++i) {
    const std::uint8_t* entry = &group[kGroupHeaderBytes + i * kGroupEntryBytes];
    sizes.insert(entry[0] == 0 ? kLargestIcon : entry[0]);
    EXPECT_EQ(entry[0], entry[1]) << "square";
    EXPECT_EQ(Get16(entry + kEntryBitsOffset), 32u) << "32 bits with alpha";
    EXPECT_FALSE(file.Bytes(MAKEINTRESOURCEW(3) /* RT_ICON */,
                            MAKEINTRESOURCEW(Get16(entry + kEntryIdOffset)))
                     .empty());
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
}

// The largest image, read as a DIB: transparent outside the tile, the tile's blue
// and the white of the radio waves inside it.
TEST_P(ProgramResources, LargestIconIsTheDrawnTile) {
  const ResourceFile file(Path());
  ASSERT_NE(file.module(), nullptr);
  const std::vector<std::uint8_t> group =
      file.Bytes(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(file.GroupIconIds().at(0)));
  ASSERT_GE(group.size(), kGroupHeaderBytes);
  unsigned largest_id = 0;
  for (unsigned i = 0; i < Get16(&group[4]); ++i) {
    const std::uint8_t* entry = &group[kGroupHeaderBytes + i * kGroupEntryBytes];
    if (entry[0] == 0) largest_id = Get16(entry + kEntryIdOffset);
  }
  ASSERT_NE(largest_id, 0u);
  const std::vector<std::uint8_t> dib =
      file.Bytes(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(largest_id));
  ASSERT_GE(dib.size(), kInfoHeaderBytes + 4u * kLargestIcon * kLargestIcon);
  // Rows bottom-up, BGRA; (x, y) in pixels from the top left.
  const auto pixel = [&dib](int x, int y) {
    const std::size_t at = kInfoHeaderBytes + 4u * ((kLargestIcon - 1 - y) * kLargestIcon + x);
    return std::uint32_t{dib[at]} | dib[at + 1] << 8 | dib[at + 2] << 16 |
           std::uint32_t{dib[at + 3]} << 24;
  };
  constexpr std::uint32_t kOpaqueBlue = 0xFF1E6FD9;
  constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
  EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "corner outside the tile is transparent";
  EXPECT_EQ(pixel(255, 255) >> 24, 0u);
  EXPECT_EQ(pixel(128, 40), kOpaqueBlue) << "tile";
  EXPECT_EQ(pixel(72, 184), kOpaqueWhite) << "the waves' centre disc";
}

TEST_P(ProgramResources, VersionIsTheProjectVersion) {
  const std::wstring path = Path();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, (ZEK_VERSION_MAJOR << 16) | ZEK_VERSION_MINOR);
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(ZEK_VERSION_PATCH << 16));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

  const auto text = [&info](const wchar_t* key) {
    std::wstring query = L"\\StringFileInfo\\040904B0\\";
    query += key;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) {
      return std::wstring(L"<missing>");
    }
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"FileVersion"), Wide(ZEK_PROJECT_VERSION));
  EXPECT_EQ(text(L"ProductVersion"), Wide(ZEK_PROJECT_VERSION));
  EXPECT_EQ(text(L"OriginalFilename"), Wide(GetParam().file_name));
  EXPECT_EQ(text(L"ProductName"), L"ZEK panel");
  EXPECT_NE(text(L"FileDescription"), L"<missing>");
  EXPECT_NE(text(L"CompanyName"), L"<missing>");
}

// What the shell does for Alt+Tab and the taskbar pin: the exe's own icon at
// the small and the large size.
TEST_P(ProgramResources, LoadImageGivesTheIconAtEachSize) {
  const ResourceFile file(Path());
  ASSERT_NE(file.module(), nullptr);
  for (int size : {16, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(LoadImageW(
        file.module(), MAKEINTRESOURCEW(file.GroupIconIds().at(0)), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colour{};
    GetObjectW(parts.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmBitsPixel, 32);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
