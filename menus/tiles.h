#pragma once
// Tiles and the two ways of laying them out.
//
// HorizontalTilesLayout flows tiles of 1..n columns into rows as wide as the screen; a
// tile too wide for what is left of a row waits for the next row with room, while the
// tiles after it go first. VerticalTilesLayout fills pages of a fixed number of rows,
// row by row, with pages following each other to the right (a paged track list).
// Positions are from the container's top left, y downwards.
#include <cstdint>
#include <string>
#include <vector>

namespace Redirar {

struct Tile {
  Tile(std::int32_t size, std::string title) : title(std::move(title)), size(size), originalSize(size) {}
  float width = 0;
  float height = 0;
  float x = 0;
  float y = 0;
  std::string title;
  std::int32_t size;
  std::int32_t originalSize;
  std::string sprite;
  std::string level;
};

struct Dimensions {
  float width = 0;
  float height = 0;
};

class TilesLayout {
 public:
  virtual ~TilesLayout() = default;
  virtual void arrange(std::vector<Tile>& tiles) = 0;
  virtual float getScreenSize() const = 0;
  virtual void setScreenSize(float size) = 0;
  virtual Dimensions getContainerSize() const = 0;
};

class HorizontalTilesLayout : public TilesLayout {
 public:
  HorizontalTilesLayout(float minTileWidth, float minTileHeight, float padding, float screenWidth)
      : minTileWidth(minTileWidth), minTileHeight(minTileHeight), padding(padding), screenWidth(screenWidth) {}
  // The list must not be empty and the screen must fit one column.
  void arrange(std::vector<Tile>& tiles) override;
  float getScreenSize() const override { return screenWidth; }
  void setScreenSize(float width) override { screenWidth = width; }
  Dimensions getContainerSize() const override { return {screenWidth, height}; }

  float minTileWidth;
  float minTileHeight;
  float padding;
  float screenWidth;
  float height = 0;
};

struct LayoutSettings {
  std::uint32_t rows = 1;
  std::uint32_t slots = 1;
  float padding = 0;
};

class VerticalTilesLayout : public TilesLayout {
 public:
  VerticalTilesLayout(Dimensions tile, Dimensions page, LayoutSettings settings)
      : tileWidth(tile.width), tileHeight(tile.height), padding(settings.padding), screenWidth(page.width),
        screenHeight(page.height), rows(static_cast<std::int32_t>(settings.rows)) {}
  void arrange(std::vector<Tile>& tiles) override;
  float getScreenSize() const override { return width; }
  void setScreenSize(float size) override { screenHeight = size; }
  Dimensions getContainerSize() const override { return {width, screenHeight}; }
  float getBaseTileHeight(std::int32_t rowCount) const {
    return (screenHeight - static_cast<float>(rowCount + 1) * padding) / static_cast<float>(rowCount);
  }

  float tileWidth;
  float tileHeight;
  float padding;
  float screenWidth;
  float screenHeight;
  float width = 0;
  std::int32_t rows;
};

}  // namespace Redirar
