# How many level tracks there are (lev_01 ... lev_NN). The one place to change it: the music build
# insists on a tune for each, the content tests look for each, and the game's track rotation is meant
# to take its count from here too.
set(SKEINLY_LEVEL_MUSIC_TRACKS 6)
