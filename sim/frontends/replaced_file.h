#pragma once
// An output file that a reader finds either as it was before or whole: the text goes to a
// temporary file beside it, which takes the file's name only at commit(). One never committed
// (a run that failed) leaves nothing behind. A path that exists and is not a regular file (a
// terminal, a FIFO, /dev/null) is written in place, as nothing can be put in its stead.
#include <fstream>
#include <string>

namespace sim::front {

class ReplacedFile {
public:
    // Check ok() afterwards: errno tells why it could not be opened.
    explicit ReplacedFile(std::string path);
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    bool ok() const { return stream_.is_open(); }
    const std::string& path() const { return path_; }
    std::ostream& stream() { return stream_; }
    // Flushes, closes and gives the text the file's name; false with errno set when any of it
    // failed, the temporary file then gone.
    bool commit();

private:
    std::string path_;
    std::string temporary_;  // empty: written in place
    std::ofstream stream_;
    bool committed_ = false;
};

}  // namespace sim::front
