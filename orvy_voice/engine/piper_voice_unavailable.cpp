// The speech engine of a build without ONNX Runtime and espeak-ng.
#include "base/errors.h"
#include "orvy_voice/engine/voice_model.h"

namespace voice {

std::unique_ptr<VoiceModel> load_piper_voice(const std::filesystem::path&) {
    throw base::MissingComponent(
        "the Piper speech engine is not available: this build has no ONNX Runtime");
}

}  // namespace voice
