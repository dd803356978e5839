// velmorix-icon-files OUT_DIR: writes the window's icon (ui/description/icon.h) as the
// files that a desktop and Windows' Explorer show:
//
//   OUT_DIR/hicolor/NxN/apps/velmorix-demo.png   N = 32 (the pixels as they
//       are), 64, 128 and 256 (each pixel a square block, so the picture
//       stays sharp where a desktop wants a large icon)
//   OUT_DIR/velmorix-demo.ico                    one 32 x 32 image, 24-bit
//
// The Linux build installs the PNGs. The Windows builds cannot run a program
// of the host, so they take packaging/velmorix-demo.ico, which is this
// program's output checked in; a test compares it with the pixels.
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/description/icon.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPngSizes[] = {32, 64, 128, 256};

const measure::Colour& PixelAt(int x, int y)
{
    return ui::WindowIconPixels()[static_cast<std::size_t>(y * ui::kIconSize + x)];
}

bool WritePng(const fs::path& file, int size)
{
    const int scale = size / ui::kIconSize;
    QImage image(size, size, QImage::Format_RGB888);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const measure::Colour& c = PixelAt(x / scale, y / scale);
            image.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    fs::create_directories(file.parent_path());
    return image.save(QString::fromStdString(file.string()), "PNG");
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An icon file with one image: the directory, then a bitmap of twice the
// icon's height, colour rows bottom-up in blue, green, red, and an all-zero
// (opaque) mask of one bit per pixel. A 32-pixel row is 96 bytes of colour
// and 4 bytes of mask, both whole multiples of 4 as a bitmap needs.
std::vector<std::uint8_t> IcoBytes()
{
    constexpr int n = ui::kIconSize;
    constexpr std::uint32_t header = 40, colour = n * n * 3, mask = n * n / 8;
    std::vector<std::uint8_t> out;
    PutLE(out, 0, 2);                       // reserved
    PutLE(out, 1, 2);                       // type: icon
    PutLE(out, 1, 2);                       // one image
    PutLE(out, n, 1);                       // width
    PutLE(out, n, 1);                       // height
    PutLE(out, 0, 1);                       // no palette
    PutLE(out, 0, 1);                       // reserved
    PutLE(out, 1, 2);                       // planes
    PutLE(out, 24, 2);                      // bits per pixel
    PutLE(out, header + colour + mask, 4);  // size of the image
    PutLE(out, 6 + 16, 4);                  // where it starts
    PutLE(out, header, 4);
    PutLE(out, n, 4);      // width
    PutLE(out, 2 * n, 4);  // colour and mask, stacked
    PutLE(out, 1, 2);      // planes
    PutLE(out, 24, 2);     // bits per pixel
    PutLE(out, 0, 4);      // uncompressed
    PutLE(out, colour + mask, 4);
    for (int i = 0; i < 4; ++i)
        PutLE(out, 0, 4);  // resolution, palette: none
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) {
            const measure::Colour& c = PixelAt(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
    out.insert(out.end(), mask, 0);
    return out;
}

bool WriteIco(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = IcoBytes();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmorix-icon-files OUT_DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    bool ok = true;
    for (const int size : kPngSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path file = dir / "hicolor" / name / "apps" / "velmorix-demo.png";
        if (!WritePng(file, size)) {
            std::fprintf(stderr, "velmorix-icon-files: cannot write %s\n", file.c_str());
            ok = false;
        }
    }
    if (!WriteIco(dir / "velmorix-demo.ico")) {
        std::fprintf(stderr, "velmorix-icon-files: cannot write %s\n", (dir / "velmorix-demo.ico").c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
