#pragma once

#include "DataPacket.h"

#include <QByteArray>

namespace dc {

// Reads the XML form in which client tables are saved by other programs of a till:
//
//   <?xml version="1.0" encoding="ISO-8859-1"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="CDFILIAL" fieldtype="string" WIDTH="4"/> ...
//   </FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW RowState="4" CDFILIAL="0001" .../></ROWDATA></DATAPACKET>
//
// Field types: string and string.uni (text of WIDTH), bin.hex with SUBTYPE="Text" (memo),
// i1 i2 i4 i8 ui1 ui2 ui4 (integer), r8 fixed fixedFMT (float, written with a point),
// boolean (TRUE/FALSE), date (yyyymmdd), dateTime and SQLdateTime (yyyymmddThh:nn:ssmmm),
// time (hh:nn:ssmmm, on 1899-12-30). A field the ROW does not name is null; attributes that
// name no field (RowState among them) and PARAMS are ignored. Throws PacketError saying where
// and what is wrong: malformed XML, an unknown type, a value that does not read.
DataPacket dataPacketFromXml(const QByteArray& xml);

} // namespace dc
