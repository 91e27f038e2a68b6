; a button: a short wooden click
i "Tick" 0 0.06 1800 1 0.03
