-- The full-screen pictures of the high quality (dataset 2, the quality folder HIG): the common
-- picture coded again at a higher JPEG quality; the other qualities read the common picture.
local pictures = {"Jpg\\menu.jpg", "Jpg\\salle.jpg", "Jpg\\escalier.jpg", "Jpg\\cave.jpg"}
files = {}
for i = 1, 4 do
  files[i] = {file = pictures[i], kind = "picture at quality", quality = 98, qualities = {"HIG"}}
end
