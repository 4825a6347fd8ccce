// The images that report pages show by a fixed address (the expand and collapse images) are
// served from the viewer's own folder: priming records, per address, the local file that
// answers it, and the viewer's URL handler serves that file whole. Pages never reach the
// network. The mapping lives in the current user's key
// "Software\TALVEX\LEAFSCOPEINIT\IMAGECACHE", one value per address.
#pragma once

#include <string>

// The address folder of the images, as the engine's stylesheet writer names them.
extern const char* const image_base_address;  // "talvex:image/"
extern const char* const image_cache_key;

// Maps base_address + image to folder/image: 0 done (also when an argument is empty: nothing
// done), -1 when the image file cannot be read or the mapping cannot be stored (any old
// mapping of the address is removed first).
int prime_url_cache(const std::string& image, const std::string& folder, const std::string& base_address,
                    const std::string& extension);
// The viewer folder's "open.gif" and "close.gif" under image_base_address.
void prime_viewer_images(const std::string& folder);
// The whole content of the file mapped to an address: false when none is mapped or it cannot
// be read.
bool serve_cached_image(const std::string& address, std::string& bytes);
