# cmake -DSRC=<folder> -DDST=<folder> -P copy_tree.cmake: copies a folder's contents when it exists.
file(MAKE_DIRECTORY ${DST})
if(EXISTS ${SRC})
  file(COPY ${SRC}/ DESTINATION ${DST})
endif()
