// An object that can be written to a keyed archive, and how each class is made back from one.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

class KeyedArchiver;
class KeyedUnarchiver;

class Archivable {
public:
    virtual ~Archivable() = default;
    // The name stored with the object; decoding looks it up among the allowed classes.
    virtual std::string archiveClassName() const = 0;
    // Writes the object's state under fixed keys (coder.encodeInt32("size", size_), ...).
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

// One class the unarchiver may make: its stored name and its decoding factory. The factory reads
// its keys from the unarchiver and returns the object (or nullptr, or calls failWithError, when the
// values make no sense).
struct ArchiveClass {
    std::string name;
    std::function<std::shared_ptr<Archivable>(KeyedUnarchiver&)> decode;
};

// A class that names itself and decodes itself:
//   static constexpr std::string_view kArchiveClassName = "Board";
//   static std::shared_ptr<Board> initWithCoder(kit::KeyedUnarchiver& coder);
template <class T>
concept SelfDecoding = std::derived_from<T, Archivable> && requires(KeyedUnarchiver& coder) {
    { std::string_view(T::kArchiveClassName) };
    { T::initWithCoder(coder) } -> std::convertible_to<std::shared_ptr<T>>;
};

template <SelfDecoding T>
ArchiveClass archiveClass() {
    return ArchiveClass{std::string(std::string_view(T::kArchiveClassName)),
                        [](KeyedUnarchiver& coder) -> std::shared_ptr<Archivable> { return T::initWithCoder(coder); }};
}

} // namespace kit
