#pragma once

// The platform services of the start-up probe and its block reservation. They live apart from
// the rest of the host layer, in their own library, so that a test can link its own answers in
// their place.

#include <cstdint>

// The registers of one service call: only those a service reads are set up, the others are 0.
// The answer comes back in the same shape.
struct ServiceRegisters {
  std::uint16_t ax;
  std::uint16_t bx;
  std::uint16_t cx;
  std::uint16_t dx;
};

// The four services, by number.
namespace platformService {
constexpr std::uint8_t dosVersion = 1;     // AX = 3000h; AL major, AH minor
constexpr std::uint8_t trueVersion = 2;    // AX = 3306h; BX the true version, BL its major
constexpr std::uint8_t desqviewCheck = 3;  // AX = 2B01h, CX = 4445h, DX = 5351h; AL FFh: absent
constexpr std::uint8_t windowsCheck = 4;   // AX = 1600h; AL 00h, 01h, 80h or FFh: absent
}  // namespace platformService

// Calls one service and gives its answer registers. The services have no failure: an unknown
// service number answers with the registers it was given.
//
// A POSIX host answers as DOS 5.00 with no multitasking environment present: the version is
// 5.0, the true version BX 0005h, the DESQview check AL FFh and the Windows check AL 00h. A
// Windows host answers as a Windows NT console does (true version BX 3205h).
ServiceRegisters hostPlatformService(std::uint8_t service, ServiceRegisters in);

// Reserves size bytes from the heap, not cleared, kept until the process ends. Gives null when
// the heap cannot supply them.
void* hostReserveBlock(std::uint16_t size);
