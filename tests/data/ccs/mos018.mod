* A 0.18 um-class MOS model card (level 1, 1.8 V) for characterising the OSU 0.18 um cells in
* tests: threshold voltages, transconductance, channel-length modulation and gate capacitances
* of that generation, not a foundry model.
.model nfet nmos level=1 vto=0.45 kp=170u gamma=0.45 phi=0.8 lambda=0.08 tox=4.1n
+ cgso=3.0e-10 cgdo=3.0e-10 cgbo=1e-11 cj=1.0e-3 mj=0.4 cjsw=2.5e-10 mjsw=0.3 pb=0.8 ld=0.015u
.model pfet pmos level=1 vto=-0.45 kp=60u gamma=0.45 phi=0.8 lambda=0.1 tox=4.1n
+ cgso=3.0e-10 cgdo=3.0e-10 cgbo=1e-11 cj=1.1e-3 mj=0.45 cjsw=2.5e-10 mjsw=0.3 pb=0.8 ld=0.015u
