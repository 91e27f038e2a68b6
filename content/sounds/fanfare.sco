; bonus time is over: a short cheerful fanfare
i "Horn" 0 0.14 523 0.4
i "Horn" 0.15 0.14 659 0.4
i "Horn" 0.3 0.14 784 0.4
i "Horn" 0.45 0.6 1047 0.45
i "Horn" 0.45 0.6 784 0.3
i "Horn" 0.45 0.6 659 0.25
