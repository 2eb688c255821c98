# Run by cpack after it has written the archives of a build that found no Python when it was
# configured: they are cpack's own, whose bytes vary from build to build.
message(WARNING "no Python was found when this build was configured: the archives that cpack "
                "wrote are its own, not reproducible (install python3 and configure again)")
