// Filtered resampling of images: the filter table, Resample, Resize and mip-map generation.
#include "resources/Image.h"

#include "core/Check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Used by Sinc, which scales its argument by it so that Lanczos 3 crosses zero at every whole
// sample distance.
constexpr double kPi = 3.14159265358979323846;

// Half-open on the right, so a source sample exactly half a step from the centre counts on one
// side only, not twice.
double BoxFilter(double t)
{
    return t > -0.5 && t <= 0.5 ? 1.0 : 0.0;
}

double TriangleFilter(double t)
{
    t = std::fabs(t);
    return t < 1.0 ? 1.0 - t : 0.0;
}

// Two quadratic pieces that meet at ±0.5, where both give 0.5, and fall to 0 at ±1.5, the support
// listed in kFilters.
double BellFilter(double t)
{
    t = std::fabs(t);
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5)
    {
        t -= 1.5;
        return 0.5 * t * t;
    }
    return 0.0;
}

// Gives 2/3 at 0 and 1/6 at ±1, so it blurs even when the input and output sizes match.
double BSplineFilter(double t)
{
    t = std::fabs(t);
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 2.0 / 3.0;
    if (t < 2.0)
    {
        t = 2.0 - t;
        return t * t * t / 6.0;
    }
    return 0.0;
}

// 1 at 0 and 0 at ±1, with zero slope at both ends.
double HermiteFilter(double t)
{
    t = std::fabs(t);
    return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
}

// The x == 0 case avoids dividing zero by zero; the limit there is 1.
double Sinc(double x)
{
    x *= kPi;
    return x != 0.0 ? std::sin(x) / x : 1.0;
}

// Its negative lobes can push a result below 0 or above 255; Resample clamps before storing.
double Lanczos3Filter(double t)
{
    t = std::fabs(t);
    return t < 3.0 ? Sinc(t) * Sinc(t / 3.0) : 0.0;
}

// A piecewise cubic with B = C = 1/3, zero from a distance of 2 onwards, which matches its support
// in kFilters.
double MitchellFilter(double t)
{
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    t = std::fabs(t);
    double tt = t * t;
    if (t < 1.0)
        return ((12.0 - 9.0 * B - 6.0 * C) * t * tt + (-18.0 + 12.0 * B + 6.0 * C) * tt + (6.0 - 2.0 * B)) / 6.0;
    if (t < 2.0)
        return ((-B - 6.0 * C) * t * tt + (6.0 * B + 30.0 * C) * tt + (-12.0 * B - 48.0 * C) * t + (8.0 * B + 24.0 * C)) /
               6.0;
    return 0.0;
}

struct SFilter
{
    double (*function)(double);
    double support;
};

// Indexed by EResampleFilter, so the order must follow that enum. The support is the half-width in
// source samples at scale 1, beyond which the function is 0.
const SFilter kFilters[RSF_Count] = {
    {&BoxFilter, 0.5},      {&TriangleFilter, 1.0}, {&BellFilter, 1.5},     {&BSplineFilter, 2.0},
    {&HermiteFilter, 1.0},  {&Lanczos3Filter, 3.0}, {&MitchellFilter, 2.0},
};

// index counts from the start of the source span, not from the image edge.
struct SContribution
{
    int index;
    float weight;
};

// For every output sample, the source samples it draws from and their weights (summing to 1). When
// shrinking the filter widens by 1 / scale so every source sample counts.
std::vector<std::vector<SContribution>> Contributions(int outSize, int inSize, const SFilter& filter)
{
    std::vector<std::vector<SContribution>> all(static_cast<size_t>(outSize));
    double scale = double(outSize) / inSize;
    double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
    double width = filter.support * stretch;
    for (int i = 0; i < outSize; ++i)
    {
        // Maps the middle of output sample i back to source coordinates. Shrinking 4 to 2 with the
        // box filter gives stretch 2, width 1 and, for i = 0, center 0.5. Samples j = 0 and 1 each
        // weigh 0.5, while j = -1 and j = 2 weigh 0, so the output is the average of the first two
        // samples.
        double center = (i + 0.5) / scale - 0.5;
        int left = int(std::floor(center - width)), right = int(std::ceil(center + width));
        std::vector<SContribution>& list = all[size_t(i)];
        double sum = 0.0;
        for (int j = left; j <= right; ++j)
        {
            double weight = filter.function((center - j) / stretch) / stretch;
            if (weight == 0.0)
                continue;
            // Samples beyond the edge repeat the edge.
            list.push_back({std::clamp(j, 0, inSize - 1), float(weight)});
            // Enlarging 2 to 4 with the triangle filter: i = 0 has center -0.25. Sample j = -1
            // weighs 0.25 and is clamped to 0, and j = 0 weighs 0.75, so sample 0 appears twice
            // with a total weight of 1.
            sum += weight;
        }
        if (list.empty() || sum == 0.0)
        {
            // Used when every weight was zero: the nearest source sample, clamped into range,
            // takes the full weight.
            list.assign(1, {std::clamp(int(std::lround(center)), 0, inSize - 1), 1.0f});
            continue;
        }
        // Dividing by the sum keeps flat colours flat, even where the window is cut at an edge.
        for (SContribution& c : list)
            c.weight = float(c.weight / sum);
    }
    return all;
}

// Formats in which each byte is one independent 8-bit channel, the only layout the float passes in
// Resample read.
bool HasByteChannels(unsigned format)
{
    return format == IF_Grayscale || format == IF_RGB || format == IF_RGBA || format == IF_SingleChannel;
}

// Clamps both ends into [0, size]. An inverted or empty span then has to <= from, which Resample
// refuses.
void ClipSpan(int& from, int& to, int size)
{
    from = std::clamp(from, 0, size);
    to = std::clamp(to, 0, size);
}
} // namespace

bool Image::Resample(Image& dst, int x0, int y0, int x1, int y1, const Image& src, int sx0, int sy0, int sx1, int sy1)
{
    // Equal bytes per pixel on top of byte-channel formats means both images use the same channel
    // count; for example, RGB (3) into Grayscale (1) is refused.
    bool compatible = dst.IsPlainFormat() && src.IsPlainFormat() && HasByteChannels(dst.m_Format) &&
                      HasByteChannels(src.m_Format) && dst.m_BPP == src.m_BPP;
    VESK_CHECK_V(compatible, false, "Image: resampling needs two images of the same 8-bit channels");
    ClipSpan(x0, x1, dst.m_Width);
    ClipSpan(y0, y1, dst.m_Height);
    ClipSpan(sx0, sx1, src.m_Width);
    ClipSpan(sy0, sy1, src.m_Height);
    int outWidth = x1 - x0, outHeight = y1 - y0, inWidth = sx1 - sx0, inHeight = sy1 - sy0;
    // dst gets its own pixels before anything is written; src is only read.
    if (outWidth <= 0 || outHeight <= 0 || inWidth <= 0 || inHeight <= 0 || !dst.PrepareToModify())
        return false;

    // An out-of-range s_ResampleFilter falls back to Lanczos 3 instead of indexing past kFilters.
    const SFilter& filter = kFilters[s_ResampleFilter < RSF_Count ? s_ResampleFilter : RSF_Lanczos3];
    const unsigned channels = src.m_BPP;
    auto columns = Contributions(outWidth, inWidth, filter);
    auto rows = Contributions(outHeight, inHeight, filter);

    // Across first: every source row of the rectangle becomes an output-wide row of floats.
    std::vector<float> across(size_t(inHeight) * outWidth * channels);
    // The vector constructor zeroes `across`, and the += below accumulates into those zeros. The
    // horizontal pass runs only over the inHeight source rows.
    for (int y = 0; y < inHeight; ++y)
    {
        // c.index counts from sx0, so the row pointer starts at the rectangle's left edge.
        const unsigned char* in = src.m_Data + size_t(sy0 + y) * src.m_Pitch + size_t(sx0) * channels;
        float* out = &across[size_t(y) * outWidth * channels];
        for (int x = 0; x < outWidth; ++x)
            for (const SContribution& c : columns[size_t(x)])
                for (unsigned k = 0; k < channels; ++k)
                    out[size_t(x) * channels + k] += c.weight * in[size_t(c.index) * channels + k];
    }
    // Then down.
    std::vector<float> sum(channels);
    for (int y = 0; y < outHeight; ++y)
    {
        unsigned char* out = dst.m_Data + size_t(y0 + y) * dst.m_Pitch + size_t(x0) * channels;
        for (int x = 0; x < outWidth; ++x)
        {
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (const SContribution& c : rows[size_t(y)])
            {
                // Row c.index of `across` holds source row sy0 + c.index after the horizontal
                // pass.
                const float* in = &across[(size_t(c.index) * outWidth + x) * channels];
                for (unsigned k = 0; k < channels; ++k)
                    sum[k] += c.weight * in[k];
            }
            // Rounds, then clamps: for example, an overshooting sum of 262.4 is stored as 255.
            for (unsigned k = 0; k < channels; ++k)
                out[size_t(x) * channels + k] = (unsigned char)std::clamp(std::lround(sum[k]), 0L, 255L);
        }
    }
    return true;
}

bool Image::Resize(unsigned width, unsigned height)
{
    // The 16-bit and compressed formats are turned down here, because Resample reads every byte as
    // a channel.
    if (!RequirePlain("resizing") || !HasByteChannels(m_Format))
        return false;
    VESK_CHECK_V(width > 0 && height > 0 && width <= MaxSize && height <= MaxSize, false,
                 "Image '%s': cannot resize to %ux%u", m_FileName.c_str(), width, height);
    // The result is built in a separate image because the sizes differ. Only level 0 is kept,
    // since Adopt sets up a single level.
    Image resized;
    if (!resized.Allocate(width, height, m_Format, m_BPP) ||
        !Resample(resized, 0, 0, int(width), int(height), *this, 0, 0, m_Width, m_Height))
        return false;
    unsigned char* data = resized.m_Data;
    // Clearing m_OwnsData hands the buffer over; Adopt then makes this image its owner with the
    // new size.
    resized.m_OwnsData = false;
    Adopt(data, width, height);
    // The resized size also becomes the original size.
    m_OriginalWidth = m_Width;
    m_OriginalHeight = m_Height;
    return true;
}

bool Image::GenerateMipMaps(unsigned maxLevels)
{
    if (!IsPlainFormat() || (m_Format != IF_RGB && m_Format != IF_RGBA))
    {
        if (m_Data)
            VeskLog(LOG_General, "Image '%s': mip maps need an RGB or RGBA image (format %u)", m_FileName.c_str(),
                    m_Format);
        return false;
    }
    // New levels are appended after the existing ones. The chain is copied and its last level is
    // resampled further, so an image with 3 levels keeps them and grows from level 2.
    unsigned levels = GetNumLevels();
    std::vector<unsigned char> chain(m_Data, m_Data + ComputeDataSize(levels));
    // Only the level just made is kept as a separate image; each assignment to previous frees the
    // one before it.
    auto previous = std::make_unique<Image>();
    unsigned width = GetMipMapWidth(levels - 1), height = GetMipMapHeight(levels - 1);
    if (!previous->Allocate(width, height, m_Format, m_BPP))
        return false;
    std::memcpy(previous->m_Data, GetDataForMipMap(levels - 1), previous->m_DataSize);
    // Down to 1 x 1 on both sides: a chain that stops when only one side reaches 1 is incomplete for
    // the driver, which would then not texture at all.
    while ((maxLevels == 0 || levels < maxLevels) && (width > 1 || height > 1))
    {
        // Example: 256x64 goes 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1, which makes 9 levels
        // in total when maxLevels is 0.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        auto next = std::make_unique<Image>();
        if (!next->Allocate(width, height, m_Format, m_BPP) ||
            !Resample(*next, 0, 0, int(width), int(height), *previous, 0, 0, previous->m_Width, previous->m_Height))
            return false;
        chain.insert(chain.end(), next->m_Data, next->m_Data + next->m_DataSize);
        previous = std::move(next);
        ++levels;
    }
    // Out of memory is reported as false rather than as an exception.
    unsigned char* data = new (std::nothrow) unsigned char[chain.size()];
    if (!data)
        return false;
    std::memcpy(data, chain.data(), chain.size());
    // Adopt sets the single-level fields for the level-0 size, so the level count and the full
    // size must be written after it.
    Adopt(data, m_Width, m_Height);
    m_MipMapCount = (unsigned char)levels;
    m_DataSize = unsigned(chain.size());
    return true;
}
