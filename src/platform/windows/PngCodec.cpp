// PNG decoding and encoding through the Windows Imaging Component (WIC).
#include "platform/PngCodec.h"

#include "platform/windows/Win32.h"

#include <objbase.h>
#include <wincodec.h>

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

// What the header chunks tell: the sides, the colour type and depth, and whether a tRNS chunk
// comes before the image data. False when the file does not begin with a sound header chunk.
struct CPngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool transparency = false;
};

bool ReadHeader(const std::string& bytes, CPngHeader& header) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (bytes.size() < 33 || std::memcmp(data + 12, "IHDR", 4) != 0 || Be32(data + 8) != 13) {
        return false;
    }
    header.width = Be32(data + 16);
    header.height = Be32(data + 20);
    header.bitDepth = data[24];
    header.colorType = data[25];
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = Be32(data + at);
        if (std::memcmp(data + at + 4, "tRNS", 4) == 0) {
            header.transparency = true;
        }
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0 || length > bytes.size()) {
            break;
        }
        at += std::size_t{length} + 12;
    }
    return true;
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
    const bool wide = header.bitDepth == 16;
    const WICPixelFormatGUID format =
        wide ? GUID_WICPixelFormat64bppRGBA : GUID_WICPixelFormat32bppBGRA;
    if (!CreateFactory(factory) || FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(bytes.data()),
                                            static_cast<DWORD>(bytes.size()))) ||
        FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.Out())) ||
        FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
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

bool EncodeIndexedPng(std::int32_t width, std::int32_t height,
                      const std::array<std::uint32_t, 256>& palette,
                      const std::vector<std::uint8_t>& indices, std::string& bytes) {
    const CComScope com;
    CComPtr<IWICImagingFactory> factory;
    CComPtr<IStream> stream;
    CComPtr<IWICBitmapEncoder> encoder;
    CComPtr<IWICBitmapFrameEncode> frame;
    CComPtr<IPropertyBag2> options;
    CComPtr<IWICPalette> colours;
    WICColor table[256];
    for (std::size_t i = 0; i < 256; ++i) {
        table[i] = 0xFF000000u | (palette[i] & 0xFFFFFFu);
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
    const UINT stride = static_cast<UINT>(width);
    if (!CreateFactory(factory) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) ||
        FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
        FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppIndexed ||
        FAILED(factory->CreatePalette(colours.Out())) ||
        FAILED(colours->InitializeCustom(table, 256)) || FAILED(frame->SetPalette(colours.Get())) ||
        FAILED(frame->WritePixels(static_cast<UINT>(height), stride,
                                  static_cast<UINT>(indices.size()),
                                  const_cast<BYTE*>(indices.data()))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return false;
    }
    return StreamBytes(stream.Get(), bytes);
}

bool EncodeRgbPng(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& rgb,
                  std::string& bytes) {
    const CComScope com;
    CComPtr<IWICImagingFactory> factory;
    CComPtr<IStream> stream;
    CComPtr<IWICBitmapEncoder> encoder;
    CComPtr<IWICBitmapFrameEncode> frame;
    CComPtr<IPropertyBag2> options;
    std::vector<BYTE> samples(rgb.size() * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        samples[3 * i] = static_cast<BYTE>(rgb[i]);
        samples[3 * i + 1] = static_cast<BYTE>(rgb[i] >> 8);
        samples[3 * i + 2] = static_cast<BYTE>(rgb[i] >> 16);
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    const UINT stride = static_cast<UINT>(width) * 3;
    if (!CreateFactory(factory) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) ||
        FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
        FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR ||
        FAILED(frame->WritePixels(static_cast<UINT>(height), stride,
                                  static_cast<UINT>(samples.size()), samples.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return false;
    }
    return StreamBytes(stream.Get(), bytes);
}

}  // namespace ostrake
