// Writes the package's SHOWAVI resource: an uncompressed clip of 31 frames, 145 x 5 pixels, at
// 12 frames per second, of a block sliding along a bar. Run at build time, so no binary is
// kept in the repository.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Width = 145;
constexpr std::uint32_t Height = 5;
constexpr std::uint32_t Frames = 31;
constexpr std::uint32_t FramesPerSecond = 12;
constexpr std::uint32_t RowBytes = (Width * 3 + 3) / 4 * 4; // DIB rows end on 4 bytes
constexpr std::uint32_t FrameBytes = RowBytes * Height;
constexpr std::uint32_t BlockWidth = 25;

class Bytes
{
public:
    void u16(std::uint32_t v) { raw({char(v & 0xff), char((v >> 8) & 0xff)}); }
    void u32(std::uint32_t v)
    {
        raw({char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
             char((v >> 24) & 0xff)});
    }
    void fourcc(const char* code) { m_data.append(code, 4); }
    void raw(const std::string& bytes) { m_data += bytes; }
    void raw(std::initializer_list<char> bytes) { m_data.append(bytes.begin(), bytes.end()); }
    // A chunk: its code, its size, its body.
    void chunk(const char* code, const Bytes& body)
    {
        fourcc(code);
        u32(static_cast<std::uint32_t>(body.size()));
        raw(body.m_data);
    }
    void list(const char* kind, const Bytes& body)
    {
        Bytes inner;
        inner.fourcc(kind);
        inner.raw(body.m_data);
        chunk("LIST", inner);
    }
    std::size_t size() const { return m_data.size(); }
    const std::string& data() const { return m_data; }

private:
    std::string m_data;
};

// Bottom-up BGR rows: a light bar with the accent block at this frame's place.
std::string frame(std::uint32_t index)
{
    std::string pixels(FrameBytes, '\0');
    const std::uint32_t left = index * (Width - BlockWidth) / (Frames - 1);
    for (std::uint32_t y = 0; y < Height; ++y) {
        for (std::uint32_t x = 0; x < Width; ++x) {
            const bool block = x >= left && x < left + BlockWidth;
            const std::size_t at = y * RowBytes + x * 3;
            pixels[at] = char(block ? 44 : 230);      // blue
            pixels[at + 1] = char(block ? 91 : 230);  // green
            pixels[at + 2] = char(block ? 204 : 230); // red
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "uso: ShowAviWriter ARQUIVO\n";
        return 2;
    }

    Bytes mainHeader;
    mainHeader.u32(1000000 / FramesPerSecond);    // microseconds per frame
    mainHeader.u32(FrameBytes * FramesPerSecond); // max bytes per second
    mainHeader.u32(0);                            // padding granularity
    mainHeader.u32(0x10);                         // has an index
    mainHeader.u32(Frames);
    mainHeader.u32(0); // initial frames
    mainHeader.u32(1); // streams
    mainHeader.u32(FrameBytes);
    mainHeader.u32(Width);
    mainHeader.u32(Height);
    for (int i = 0; i < 4; ++i)
        mainHeader.u32(0);

    Bytes streamHeader;
    streamHeader.fourcc("vids");
    streamHeader.fourcc("DIB ");
    streamHeader.u32(0); // flags
    streamHeader.u16(0); // priority
    streamHeader.u16(0); // language
    streamHeader.u32(0); // initial frames
    streamHeader.u32(1); // scale
    streamHeader.u32(FramesPerSecond);
    streamHeader.u32(0); // start
    streamHeader.u32(Frames);
    streamHeader.u32(FrameBytes);
    streamHeader.u32(0xffffffff); // quality: default
    streamHeader.u32(0);          // sample size: varies
    streamHeader.u16(0);
    streamHeader.u16(0);
    streamHeader.u16(Width);
    streamHeader.u16(Height);

    Bytes format; // BITMAPINFOHEADER, uncompressed 24-bit
    format.u32(40);
    format.u32(Width);
    format.u32(Height);
    format.u16(1);
    format.u16(24);
    format.u32(0); // BI_RGB
    format.u32(FrameBytes);
    for (int i = 0; i < 4; ++i)
        format.u32(0);

    Bytes streamList;
    streamList.chunk("strh", streamHeader);
    streamList.chunk("strf", format);
    Bytes headerList;
    headerList.chunk("avih", mainHeader);
    headerList.list("strl", streamList);

    Bytes movie;
    Bytes index;
    for (std::uint32_t i = 0; i < Frames; ++i) {
        index.fourcc("00db");
        index.u32(0x10);                                         // key frame
        index.u32(static_cast<std::uint32_t>(movie.size() + 4)); // from the 'movi' code
        index.u32(FrameBytes);
        Bytes body;
        body.raw(frame(i));
        movie.chunk("00db", body);
    }

    Bytes riff;
    riff.fourcc("AVI ");
    riff.list("hdrl", headerList);
    riff.list("movi", movie);
    riff.chunk("idx1", index);

    Bytes file;
    file.chunk("RIFF", riff);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(file.data().data(), static_cast<std::streamsize>(file.size()));
    return out ? 0 : 1;
}
