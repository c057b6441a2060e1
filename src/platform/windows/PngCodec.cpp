// PNG decoding and encoding through the Windows Imaging Component (WIC).
#include "platform/PngCodec.h"

#include "platform/windows/Win32.h"

#include <objbase.h>
#include <wincodec.h>

#include <array>
#include <cstring>
#include <new>

#include "platform/FileSystem.h"

namespace ostrake {

namespace {

// A COM interface pointer released on destruction.
template <typename T>
class CComPtr {
public:
    CComPtr() = default;
    ~CComPtr() {
        if (m_p) {
            m_p->Release();
        }
    }
    CComPtr(const CComPtr&) = delete;
    CComPtr& operator=(const CComPtr&) = delete;
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    T** Out() { return &m_p; }

private:
    T* m_p = nullptr;
};

// COM for the calling thread while this object lives (when the thread had none yet).
class CComScope {
public:
    CComScope() : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~CComScope() {
        if (SUCCEEDED(m_result)) {
            CoUninitialize();
        }
    }
    CComScope(const CComScope&) = delete;
    CComScope& operator=(const CComScope&) = delete;

private:
    HRESULT m_result;
};

bool CreateFactory(CComPtr<IWICImagingFactory>& factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(factory.Out())));
}

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The CRC-32 of PNG chunks (ISO 3309), over a chunk's type and data.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// What the header chunks tell: the sides, the colour type and depth, and whether a tRNS chunk
// comes before the image data.
struct CPngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool transparency = false;
};

// False unless the file is whole as libpng reads it: it begins with the header chunk, every
// chunk lies inside the file, the critical chunks (a type in upper case) have sound CRCs, and
// the end chunk is there.
bool ReadHeader(const std::string& bytes, CPngHeader& header) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (bytes.size() < 33 || std::memcmp(data + 12, "IHDR", 4) != 0 || Be32(data + 8) != 13) {
        return false;
    }
    header.width = Be32(data + 16);
    header.height = Be32(data + 20);
    header.bitDepth = data[24];
    header.colorType = data[25];
    bool imageData = false;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = Be32(data + at);
        if (length > bytes.size() - at - 12) {
            return false;
        }
        const std::uint8_t* type = data + at + 4;
        const bool critical = (type[0] & 0x20) == 0;
        if (critical && Crc32(type, length + 4) != Be32(type + 4 + length)) {
            return false;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            imageData = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 && !imageData) {
            header.transparency = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return imageData;
        }
        at += length + 12;
    }
    return false;
}

// Samples per pixel once palette and gray are expanded and transparency made alpha.
int Channels(const CPngHeader& header) {
    switch (header.colorType) {
        case 0:
            return header.transparency ? 2 : 1;
        case 4:
            return 2;
        case 2:
        case 3:
            return header.transparency ? 4 : 3;
        default:
            return 4;
    }
}

// Copies what an encoder wrote into a memory stream out to bytes.
bool StreamBytes(IStream* stream, std::string& bytes) {
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &memory))) {
        return false;
    }
    STATSTG status{};
    if (FAILED(stream->Stat(&status, STATFLAG_NONAME))) {
        return false;
    }
    const void* data = GlobalLock(memory);
    if (data == nullptr) {
        return false;
    }
    bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(status.cbSize.QuadPart));
    GlobalUnlock(memory);
    return true;
}

}  // namespace

bool DecodePng(CReadFile& file, int signatureBytes, std::int32_t maxSide, std::int64_t maxPixels,
               CPngPixels& pixels) {
    // The whole file in memory: the decoder reads from a stream over it.
    std::string bytes(reinterpret_cast<const char*>(kPngSignature),
                      static_cast<std::size_t>(signatureBytes));
    try {
        char chunk[64 * 1024];
        for (std::size_t got = 0; (got = file.Read(chunk, sizeof chunk)) > 0;) {
            bytes.append(chunk, got);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    CPngHeader header;
    if (!ReadHeader(bytes, header) || header.width == 0 || header.height == 0 ||
        header.width > static_cast<std::uint32_t>(maxSide) ||
        header.height > static_cast<std::uint32_t>(maxSide) ||
        std::int64_t{header.width} * std::int64_t{header.height} > maxPixels ||
        bytes.size() > 0xFFFFFFFFu) {
        return false;
    }
    const CComScope com;
    CComPtr<IWICImagingFactory> factory;
    CComPtr<IWICStream> stream;
    CComPtr<IWICBitmapDecoder> decoder;
    CComPtr<IWICBitmapFrameDecode> frame;
    CComPtr<IWICFormatConverter> converter;
    if (!CreateFactory(factory) || FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(bytes.data()),
                                            static_cast<DWORD>(bytes.size()))) ||
        FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.Out())) ||
        FAILED(factory->CreateFormatConverter(converter.Out()))) {
        return false;
    }
    // 16-bit samples are taken at full width and cut to their high byte here, as libpng's
    // strip does; where the converter has no 64-bit form (Wine) it converts to 8 bits itself.
    bool wide = header.bitDepth == 16 &&
                SUCCEEDED(converter->Initialize(frame.Get(), GUID_WICPixelFormat64bppRGBA,
                                                WICBitmapDitherTypeNone, nullptr, 0.0,
                                                WICBitmapPaletteTypeCustom));
    if (!wide && FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                              WICBitmapDitherTypeNone, nullptr, 0.0,
                                              WICBitmapPaletteTypeCustom))) {
        return false;
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width != header.width ||
        height != header.height) {
        return false;
    }
    const int channels = Channels(header);
    const std::size_t sample = wide ? 8 : 4;
    const std::size_t stride = std::size_t{width} * sample;
    try {
        std::vector<std::uint8_t> decoded(stride);
        pixels.rows.assign(height, std::vector<std::uint8_t>(std::size_t{width} * channels));
        for (UINT y = 0; y < height; ++y) {
            const WICRect row{0, static_cast<INT>(y), static_cast<INT>(width), 1};
            if (FAILED(converter->CopyPixels(&row, static_cast<UINT>(stride),
                                             static_cast<UINT>(stride), decoded.data()))) {
                return false;
            }
            // Blue, green, red, alpha of each pixel (16-bit: red, green, blue, alpha, each
            // little-endian, of which the high byte is kept).
            std::uint8_t* out = pixels.rows[y].data();
            for (UINT x = 0; x < width; ++x) {
                const std::uint8_t* in = decoded.data() + x * sample;
                const std::uint8_t b = wide ? in[5] : in[0];
                const std::uint8_t g = wide ? in[3] : in[1];
                const std::uint8_t r = wide ? in[1] : in[2];
                const std::uint8_t a = wide ? in[7] : in[3];
                switch (channels) {
                    case 1:
                        *out++ = b;
                        break;
                    case 2:
                        *out++ = b;
                        *out++ = a;
                        break;
                    case 3:
                        *out++ = b;
                        *out++ = g;
                        *out++ = r;
                        break;
                    default:
                        *out++ = b;
                        *out++ = g;
                        *out++ = r;
                        *out++ = a;
                        break;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    pixels.width = static_cast<std::int32_t>(width);
    pixels.height = static_cast<std::int32_t>(height);
    pixels.channels = channels;
    return true;
}

namespace {

// No filter for palette indices, which filters seldom pay on; Paeth on every row of colours,
// about as small as trying every filter per row and much faster. A codec that knows no such
// option ignores it.
void ChooseFilter(IPropertyBag2* options, bool indexed) {
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(L"FilterOption");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UI1;
    value.bVal = static_cast<BYTE>(indexed ? WICPngFilterNone : WICPngFilterPaeth);
    options->Write(1, &option, &value);
}

// Encodes rows of samples in format (8bppIndexed with colours, or 24bppBGR).
bool EncodeSamples(std::int32_t width, std::int32_t height, const WICPixelFormatGUID& wanted,
                   UINT bytesPerPixel, std::vector<BYTE>& samples, const WICColor* colours,
                   std::string& bytes) {
    const CComScope com;
    CComPtr<IWICImagingFactory> factory;
    CComPtr<IStream> stream;
    CComPtr<IWICBitmapEncoder> encoder;
    CComPtr<IWICBitmapFrameEncode> frame;
    CComPtr<IPropertyBag2> options;
    CComPtr<IWICPalette> palette;
    WICPixelFormatGUID format = wanted;
    if (!CreateFactory(factory) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Out(), options.Out()))) {
        return false;
    }
    ChooseFilter(options.Get(), colours != nullptr);
    if (FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
        FAILED(frame->SetPixelFormat(&format)) || format != wanted) {
        return false;
    }
    if (colours != nullptr &&
        (FAILED(factory->CreatePalette(palette.Out())) ||
         FAILED(palette->InitializeCustom(const_cast<WICColor*>(colours), 256)) ||
         FAILED(frame->SetPalette(palette.Get())))) {
        return false;
    }
    if (FAILED(frame->WritePixels(static_cast<UINT>(height),
                                  static_cast<UINT>(width) * bytesPerPixel,
                                  static_cast<UINT>(samples.size()), samples.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return false;
    }
    return StreamBytes(stream.Get(), bytes);
}

}  // namespace

bool EncodeIndexedPng(std::int32_t width, std::int32_t height,
                      const std::array<std::uint32_t, 256>& palette,
                      const std::vector<std::uint8_t>& indices, std::string& bytes) {
    WICColor table[256];
    for (std::size_t i = 0; i < 256; ++i) {
        table[i] = 0xFF000000u | (palette[i] & 0xFFFFFFu);
    }
    std::vector<BYTE> samples(indices.begin(), indices.end());
    return EncodeSamples(width, height, GUID_WICPixelFormat8bppIndexed, 1, samples, table, bytes);
}

bool EncodeRgbPng(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& rgb,
                  std::string& bytes) {
    std::vector<BYTE> samples(rgb.size() * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        samples[3 * i] = static_cast<BYTE>(rgb[i]);
        samples[3 * i + 1] = static_cast<BYTE>(rgb[i] >> 8);
        samples[3 * i + 2] = static_cast<BYTE>(rgb[i] >> 16);
    }
    return EncodeSamples(width, height, GUID_WICPixelFormat24bppBGR, 3, samples, nullptr, bytes);
}

}  // namespace ostrake
