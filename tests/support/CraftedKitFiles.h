#pragma once

// Kit files made to cost a reader time and memory without bound, for the tests and the
// benchmark: each is large, or unpacks or reads as something far larger.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace zazuro::test
{

/** A compressed binary settings file ("CPRP" and a zlib stream) of a count, then `megabytes`
    megabytes of `fill`. One megabyte is compressed after a full flush and repeated, so the file
    costs no more to make than that one; its checksum is that of the first megabyte alone,
    which a reader must stop long before. */
inline std::string compressedBinary (std::uint32_t count, char fill, int megabytes)
{
    z_stream z {};
    deflateInit (&z, 9);

    const auto compress = [&z] (const void* data, size_t size, int flush)
    {
        std::string out (deflateBound (&z, (uLong) size) + 64, '\0');
        z.next_in = static_cast<Bytef*> (const_cast<void*> (data));
        z.avail_in = (uInt) size;
        z.next_out = reinterpret_cast<Bytef*> (out.data());
        z.avail_out = (uInt) out.size();
        deflate (&z, flush);
        out.resize (out.size() - z.avail_out);
        return out;
    };

    const char countBytes[] { (char) count, (char) (count >> 8), (char) (count >> 16), (char) (count >> 24) };
    const std::string megabyte (1 << 20, fill);
    auto bytes = "CPRP" + compress (countBytes, 4, Z_FULL_FLUSH);
    const auto compressedMegabyte = compress (megabyte.data(), megabyte.size(), Z_FULL_FLUSH);

    for (int i = 0; i < megabytes; ++i)
        bytes += compressedMegabyte;

    bytes += compress (nullptr, 0, Z_FINISH);
    deflateEnd (&z);
    return bytes;
}

/** `count` keys of 1000 characters that differ only in their last six (4000 make 4 MB). */
inline std::string longSharedPrefixKeys (int count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";

    for (int i = 0; i < count; ++i)
    {
        char number[16];
        std::snprintf (number, sizeof (number), "%06d", i);
        text += "  <VALUE name=\"" + std::string (994, 'k') + number + "\" val=\"x\"/>\n";
    }

    return text + "</PROPERTIES>\n";
}

/** Two kits and a value of `count` bare '&' (no ';' after any), in the engine's XML form. */
inline std::string bareAmpersands (int count)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
           "  <VALUE name=\"popnum\" val=\"2\"/>\n  <VALUE name=\"kitname0\" val=\"Kit One\"/>\n"
           "  <VALUE name=\"kitname1\" val=\"Kit Two\"/>\n  <VALUE name=\"notes\">"
           + std::string ((size_t) count, '&') + "</VALUE>\n</PROPERTIES>\n";
}

/** Two kits in the engine's XML form, with `rootAttributes` in the root's start tag. */
inline std::string twoKitsWithRootAttributes (const std::string& rootAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES" + rootAttributes + ">\n"
           "  <VALUE name=\"popnum\" val=\"2\"/>\n  <VALUE name=\"kitname0\" val=\"Kit One\"/>\n"
           "  <VALUE name=\"kitname1\" val=\"Kit Two\"/>\n</PROPERTIES>\n";
}

/** Two kits, the root holding `count` attributes of four-letter names, all different and in
    falling order: a reader that keeps attribute names in one sorted table moves every name
    it holds for each new one. 131,000 make 1 MB. */
inline std::string manyAttributeNames (int count)
{
    std::string attributes;

    for (int i = count; --i >= 0;)
    {
        const char name[] { (char) ('a' + i / 17576 % 26), (char) ('a' + i / 676 % 26), (char) ('a' + i / 26 % 26),
                            (char) ('a' + i % 26), 0 };
        attributes += std::string (" ") + name + "=\"\"";
    }

    return twoKitsWithRootAttributes (attributes);
}

/** Two kits, the root holding one attribute of `count` entities: a reader that appends each
    character it decodes to the value so far, measuring it each time, takes time in
    proportion to the square of the count. 250,000 make 1 MB. */
inline std::string attributeOfEntities (int count)
{
    std::string value;

    for (int i = 0; i < count; ++i)
        value += "&lt;";

    return twoKitsWithRootAttributes (" pad=\"" + value + "\"");
}

} // namespace zazuro::test
