// The data-packet JSON decoder: any bytes are either refused with a PacketError or read into
// a packet whose written form reads back into the same packet.

#include "FuzzCheck.h"
#include "shared/DataPacket.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    dc::DataPacket packet;
    try {
        packet = dc::DataPacket::fromJson(json);
    } catch (const dc::PacketError&) {
        return 0;
    }
    // What the writer makes of an accepted packet must be readable, and reading it again
    // must give the same text: a packet saved to a file and loaded must not change.
    dc::DataPacket again;
    const QByteArray written = packet.toJson();
    try {
        again = dc::DataPacket::fromJson(written);
    } catch (const dc::PacketError& error) {
        std::fprintf(stderr, "written packet unreadable: %s\n%s\n", qPrintable(error.text()),
                     written.constData());
        DC_FUZZ_CHECK(false);
    }
    DC_FUZZ_CHECK(again.toJson() == written);
    DC_FUZZ_CHECK(again.fields().size() == packet.fields().size());
    DC_FUZZ_CHECK(again.rowCount() == packet.rowCount());
    (void)packet.toJson(true);
    return 0;
}
