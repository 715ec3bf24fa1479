#pragma once

#include "card/volume_format.h"

#include <memory>

namespace kr471 {

class MkfsFormat;
class UdisksFormat;

// Ways chosen by the caller: a disk service of its own or none, and the format commands.
class ChosenFormatWays : public FormatWays {
public:
    ChosenFormatWays(VolumeFormat* diskService, VolumeFormat& commands)
        : diskService_(diskService), commands_(commands) {}
    VolumeFormat* DiskService() override { return diskService_; }
    VolumeFormat& Commands() override { return commands_; }

private:
    VolumeFormat* diskService_;
    VolumeFormat& commands_;
};

// The ways the program formats cards with: the disk service on the system bus, which is reached
// only once a card is formatted, and the format commands.
class SystemFormatWays : public FormatWays {
public:
    SystemFormatWays();
    ~SystemFormatWays() override;

    VolumeFormat* DiskService() override;
    VolumeFormat& Commands() override;

private:
    std::unique_ptr<UdisksFormat> udisks_;
    std::unique_ptr<MkfsFormat> mkfs_;
};

} // namespace kr471
