#!/usr/bin/env python3
"""Writes the project seeds of the fuzz targets from the example projects.

A project input is a header, then the project's files in Set_Files order
joined by NUL bytes (a file the project lacks is an empty chunk). The images
and check targets take one header byte (the product type's place in the
catalogue's list), the tables target two (the window's place in the table
registry, then the type): one seed per window and product type that opens it.

    scripts/fuzz-seeds.py
"""
import argparse
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
TYPES = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1006]
FILES = ["ParGen.xml", "J1939_Receive.xml", "Define_J1939_Rec.xml", "J1939_Transmit.xml",
         "Define_J1939_Tra.xml", "Modbus_Write_Req.xml", "Modbus_Read_Req.xml",
         "Modbus_Read_Req_DM1.xml", "Define_Alarms_DM1.xml", "CANopen_TPDO.xml", "CANopen_RPDO.xml",
         "CANopen_Define_Server_SDO_Read.xml", "CANopen_Define_Server_SDO_Write.xml",
         "CANopen_Define_Client_SDO.xml", "CANopen_Define_NodeGuard.xml",
         "CANopen_Define_NG_J1939_Frames.xml", "CAN_Define_Receive.xml", "CAN_Define_Transmit.xml"]
ATMEL = {1: "RCobDef.xml", 2: "RInfoCob.xml", 3: "TCobDef.xml", 4: "TInfoCob.xml"}
# The records of src/tables/table_registry.cpp in order, with the product
# types whose step buttons open each (windowsOfType).
WINDOWS = [[2, 5], [2, 5], [5], [5], [0, 7, 9], [0], [0, 1, 7], [0, 1, 7], [2], [2], [2], [2],
           [1, 3, 4, 6, 7, 8, 9, 10], [1, 4, 6, 7, 8, 10], [7], [6, 10], [6, 10], [4], [4], [4], [4], [4], [4]]


def file_name(ptype, i):
    return ATMEL[i] if ptype in (7, 9) and i in ATMEL else FILES[i]


def project_body(folder, ptype):
    chunks = []
    for i in range(len(FILES)):
        p = folder / file_name(ptype, i)
        chunks.append(p.read_bytes().replace(b"\0", b"") if p.exists() else b"")
    return b"\0".join(chunks).rstrip(b"\0")


def projects():
    """(seed name, type, folder): every example, and the types no example has."""
    out = []
    for folder in sorted((ROOT / "examples").iterdir()):
        marker = folder / "product_type"
        if marker.exists():
            out.append((folder.name, int(marker.read_text().strip()), folder))
    # Type 1 is type 0 on TCP; 1006 has the CAN gateway's tables.
    out.append(("EngineMonitor_as_type1", 1, ROOT / "examples" / "EngineMonitor"))
    out.append(("Hoist_as_type1006", 1006, ROOT / "examples" / "Hoist"))
    return out


def main():
    argparse.ArgumentParser(description=__doc__).parse_args()
    corpus = ROOT / "fuzz" / "corpus"
    for target in ("images", "check", "tables"):
        (corpus / target).mkdir(exist_ok=True)
    for name, ptype, folder in projects():
        body = project_body(folder, ptype)
        head = bytes([TYPES.index(ptype)])
        (corpus / "images" / f"{name}.bin").write_bytes(head + body)
        (corpus / "check" / f"{name}.bin").write_bytes(head + body)
        for record, types in enumerate(WINDOWS):
            if ptype in types:
                seed = bytes([record, TYPES.index(ptype)]) + body
                (corpus / "tables" / f"{name}_{record}.bin").write_bytes(seed)


if __name__ == "__main__":
    main()
