; the sucker pulls something in: air falling inwards
i "Air" 0 0.4 2500 1200 300 0.8 0.8 0.7 1
