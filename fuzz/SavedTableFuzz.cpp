// A saved table in any form (JSON, XML, the binary signature, anything else): the bytes are
// either refused with a PacketError or read into a packet that our JSON form carries unchanged.

#include "FuzzCheck.h"
#include "shared/SavedTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    dc::DataPacket packet;
    try {
        packet = dc::dataPacketFromSavedTable(bytes);
    } catch (const dc::PacketError& error) {
        DC_FUZZ_CHECK(!error.text().isEmpty());
        return 0;
    }
    // A till's table read from XML is kept in our JSON form: that must read back the same.
    const QByteArray written = packet.toJson();
    dc::DataPacket again;
    try {
        again = dc::dataPacketFromSavedTable(written);
    } catch (const dc::PacketError& error) {
        std::fprintf(stderr, "written packet unreadable: %s\n%s\n", qPrintable(error.text()),
                     written.constData());
        DC_FUZZ_CHECK(false);
    }
    DC_FUZZ_CHECK(again.toJson() == written);
    return 0;
}
