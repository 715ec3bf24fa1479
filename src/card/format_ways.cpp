/*
 * Creates the two ways of formatting together and lends them out; they stay owned here, so callers
 * must not outlive this object.
 */
#include "card/format_ways.h"

#include "card/mkfs_format.h"
#include "card/udisks_format.h"

namespace kr471 {

SystemFormatWays::SystemFormatWays()
    : udisks_(std::make_unique<UdisksFormat>([] { return QDBusConnection::systemBus(); })),
      mkfs_(std::make_unique<MkfsFormat>()) {}

// Defined here because the header only declares UdisksFormat and MkfsFormat, and unique_ptr needs
// the whole types to delete them.
SystemFormatWays::~SystemFormatWays() = default;

VolumeFormat* SystemFormatWays::DiskService() {
    return udisks_.get();
}

VolumeFormat& SystemFormatWays::Commands() {
    return *mkfs_;
}

} // namespace kr471
