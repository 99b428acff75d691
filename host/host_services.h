#pragma once

// The platform services of npcmake's start-up probe, in the registers of the DOS calls they
// stand for.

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
