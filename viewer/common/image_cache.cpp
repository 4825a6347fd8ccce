#include "viewer/common/image_cache.h"

#include "platform/registry/keystore.h"

#include <fstream>
#include <iterator>

const char* const image_base_address = "talvex:image/";
const char* const image_cache_key = "Software\\TALVEX\\LEAFSCOPEINIT\\IMAGECACHE";

namespace {
bool read_whole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
}  // namespace

int prime_url_cache(const std::string& image, const std::string& folder, const std::string& base_address,
                    const std::string& extension) {
    if (image.empty() || folder.empty() || base_address.empty() || extension.empty()) return 0;
    const std::string path = folder + "/" + image, address = base_address + image;
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return -1;
    ks_delete_value(ks_root::current_user, image_cache_key, address);
    return ks_set(ks_root::current_user, image_cache_key, address, path) ? 0 : -1;
}

void prime_viewer_images(const std::string& folder) {
    for (const char* image : {"open.gif", "close.gif"}) prime_url_cache(image, folder, image_base_address, "gif");
}

bool serve_cached_image(const std::string& address, std::string& bytes) {
    std::string path;
    if (!ks_get(ks_root::current_user, image_cache_key, address, path) || path.empty()) return false;
    return read_whole(path, bytes);
}
