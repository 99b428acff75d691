#include <cstdlib>

#include "host/system_host.h"

namespace {

// AX with its low byte (AL) replaced.
std::uint16_t withLowByte(std::uint16_t ax, std::uint8_t al) {
  return static_cast<std::uint16_t>((ax & 0xFF00) | al);
}

// The true version a DOS program is told: 5.00 on a POSIX system, with nothing underneath; 5.50
// in a Windows NT console, where Windows NT is underneath. Every other answer is the same:
// DOS 5.00 reported, no DESQview, no Windows in enhanced mode.
#ifdef _WIN32
constexpr std::uint16_t trueVersion = 0x3205;
#else
constexpr std::uint16_t trueVersion = 0x0005;
#endif

}  // namespace

ServiceRegisters SystemHost::platformService(std::uint8_t service, ServiceRegisters in) {
  ServiceRegisters out = in;
  switch (service) {
    case platformService::dosVersion:
      out.ax = 0x0005;  // 5.00
      out.bx = 0;
      out.cx = 0;
      break;
    case platformService::trueVersion:
      out.bx = trueVersion;
      out.dx = 0;
      break;
    case platformService::desqviewCheck:
      out.ax = withLowByte(in.ax, 0xFF);  // the impossible date is refused: no DESQview
      break;
    case platformService::windowsCheck:
      out.ax = withLowByte(in.ax, 0x00);  // no Windows in enhanced mode
      break;
    default:
      break;
  }
  return out;
}

void* SystemHost::reserveBlock(std::uint16_t size) {
  return std::malloc(size);
}
