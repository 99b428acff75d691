// The source-text reader against its model: arbitrary bytes, arbitrary maximum lengths, any order
// of readLine, readNumber and skipLine. Input: a flags byte (bit 0: put the text behind a filler
// of nearly one buffer filling, so that its bytes straddle two host reads, with bits 1 to 7 as
// the distance of the straddle), an operation count, the operations (a readLine takes the byte
// behind it as its maximum length), then the text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/failure_path.h"
#include "common/run.h"
#include "common/source_text.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/reference.h"

namespace {

// The one text of the process, reused as a tool reuses its own, each input on a fresh run.
SourceText source;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  std::size_t operations = data[1];
  std::size_t at = 2;
  std::string script;
  for (std::size_t i = 0; i < operations && at < size; ++i) script += static_cast<char>(data[at++]);
  std::string text(reinterpret_cast<const char*>(data + at), size - at);
  if ((flags & 1) != 0) {
    // No line end in the filler, so the first line end, which decides the rule, comes near or
    // behind the end of the first filling.
    std::size_t distance = flags >> 1;
    text = std::string(sourceBufferSize - distance, 'f') + text;
  }

  clearRunOutput();
  const std::string path = workDirectory() + "/source.txt";
  writeFile(path, text);
  Run run(harnessHost(), "reader");
  {
    require(openText(run, source, path).pendingError == run.pendingError,
            "openText gives the pending error");
    ModelText model(text);
    if (model.utf16) {
      require(run.pendingError == 106, "a UTF-16 text is refused");
      run.pendingError = 0;
      (void)closeText(source);
      return 0;
    }
    require(run.pendingError == 0, "the text opens");
    for (std::size_t i = 0; i < script.size(); ++i) {
      unsigned char op = static_cast<unsigned char>(script[i]);
      switch (op % 3) {
        case 0: {
          // The next byte of the script is the maximum length, 1 to 255 (0 standing for 255).
          std::uint8_t maxLength = 255;
          if (i + 1 < script.size()) maxLength = static_cast<std::uint8_t>(script[++i]);
          if (maxLength == 0) maxLength = 255;
          ShortString line{};
          require(readLine(source, maxLength, line).pendingError == run.pendingError,
                  "readLine gives the pending error");
          std::string want = model.readLine(maxLength);
          require(std::string(reinterpret_cast<const char*>(line.chars), line.length) == want,
                  "readLine gives the model's line");
          if (!model.failed) {
            require(source.lineLength == model.lineLength, "readLine measures the whole line");
            require(source.byteAfterCut == model.byteAfterCut,
                    "readLine keeps the byte behind a cut");
            require(source.mayHoldHighBytes || !model.highByte,
                    "a line said to be ASCII holds no byte of 128 or above");
          }
          break;
        }
        case 1:
          require(readNumber(source) == model.readNumber(), "readNumber gives the model's number");
          break;
        default:
          require(skipLine(source).pendingError == run.pendingError,
                  "skipLine gives the pending error");
          model.skipLine();
          break;
      }
      require(run.pendingError == (model.failed ? 106 : 0),
              "an invalid number, and only that, fails");
      if (!model.failed) require(atEndOfText(source) == model.atEnd(), "the end is where it is");
    }
    // Behind the end, lines are empty and numbers 0, without error.
    if (!model.failed) {
      while (!model.atEnd()) model.skipLine();
      while (!atEndOfText(source)) (void)skipLine(source);
      ShortString line{};
      (void)readLine(source, 255, line);
      require(line.length == 0 && readNumber(source) == 0 && run.pendingError == 0,
              "behind the end lines are empty and numbers 0");
    }
    run.pendingError = 0;
    require(closeText(source).pendingError == 0 && run.pendingError == 0, "the text closes");
  }
  require(!run.ended, "the reader never ends the run");
  return 0;
}
