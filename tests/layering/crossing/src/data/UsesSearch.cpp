#  include <search/basUtilityFunctions.h>
