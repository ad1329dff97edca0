/*
 * Holds the wording of the hover tips as pairs of string literals, which the window registers with
 * its tooltip manager next to the control they describe. Nothing is computed here; other code
 * refers to the constants by name, so a text can change without touching a widget. The texts
 * restate behaviour that lives elsewhere, such as ranges, shortcut keys and the number of handles,
 * and nothing checks them against it, so a change there has to be carried into both languages by
 * hand. They contain bare percent signs and must not be used as format strings.
 */
#pragma once

/** The hover texts of the window's controls, English and Spanish, as UTF-8. */
struct TooltipText
{
    // Filled by position, English first. Swapped strings would still compile, and leaving out the
    // second gives a null pointer, not an error.
    const char* english;
    // The accents are bytes above 127, so a juce::String has to be made from this with fromUTF8();
    // its plain const char* constructor expects ASCII. The wording addresses the user as vos
    // (Empezá, Subila), and captions such as DELTA, KEY and LIVE stay as they are drawn on the
    // buttons.
    const char* spanish;
};

namespace tooltipTexts
{
// For the switch in the window's footer, which is a member of the tooltip manager.
inline constexpr TooltipText language {
    "Language of these hover tips: English / Spanish",
    "Idioma de estos textos de ayuda: inglés / español"
};
// Describes the view as a whole; the constructor registers each handle separately with its own
// text. The six handles are the two shelves and four bands whose texts close this list.
inline constexpr TooltipText spectrum {
    "The spectrum of the input (grey), what is left after the peaks are turned down (coloured line), while KEY is in use the key's spectrum (faint violet line) and, hanging in red from the top, how many dB are being removed at each frequency. The darker sides are outside the focus range. The line with the six handles is the depth curve: how hard it works at each frequency, from -100 % (left alone) to +100 % (twice as hard).",
    "El espectro de la entrada (gris), lo que queda después de bajar los picos (línea de color), mientras se usa KEY el espectro de la key (línea violeta tenue) y, colgando en rojo desde arriba, cuántos dB se están sacando en cada frecuencia. Los costados más oscuros están fuera de la zona de trabajo. La línea con los seis puntos es la curva de profundidad: cuánto trabaja en cada frecuencia, de -100 % (sin tocar) a +100 % (el doble)."
};
// By this description a peak 12 dB above its surroundings loses all 12 dB at 100 % and about 6 dB
// at 50 %.
inline constexpr TooltipText depth {
    "Depth: how much of each resonance is removed. 100 % flattens the peak down to the level around it; 50 % removes about half of it. Start low and listen with DELTA.",
    "Depth: cuánto de cada resonancia se saca. 100 % aplana el pico hasta el nivel de su alrededor; 50 % saca más o menos la mitad. Empezá bajo y escuchá con DELTA."
};
// This control and sensitivity run opposite ways: turned up, this one leaves more of the sound
// alone, while sensitivity treats more of it.
inline constexpr TooltipText sharpness {
    "Sharpness: how narrow a peak has to be to be treated. High only catches thin, ringing peaks and leaves broad tonal shape alone; low also treats wider bumps.",
    "Sharpness: qué tan angosto tiene que ser un pico para tratarlo. Alto solo agarra los picos finos que suenan a ring y deja en paz la forma tonal ancha; bajo trata también bultos más anchos."
};
// Concerns how far a peak stands out, where sharpness concerns how narrow it is.
inline constexpr TooltipText sensitivity {
    "Sensitivity: how much a peak has to stand out from its surroundings to be treated. High catches small peaks too (and may touch the natural sound); low only treats the obvious ones.",
    "Sensitivity: cuánto tiene que sobresalir un pico de su alrededor para tratarlo. Alto agarra también los chicos (y puede tocar el sonido natural); bajo solo trata los evidentes."
};
// Covers the onset of a reduction; release covers the way back.
inline constexpr TooltipText attack {
    "Attack: how fast it starts turning a peak down when it shows up. Fast catches short whistles; slow lets the start of notes through.",
    "Attack: qué tan rápido empieza a bajar un pico cuando aparece. Rápido agarra silbidos cortos; lento deja pasar el comienzo de las notas."
};
inline constexpr TooltipText release {
    "Release: how fast it lets go once the peak is gone. Short is lively, long is smooth.",
    "Release: qué tan rápido suelta cuando el pico se va. Corto es vivo, largo es suave."
};
// The lower edge of what the spectrum text calls the focus range. timerCallback() hands the same
// parameter to the spectrum view, so the picture follows the knob.
inline constexpr TooltipText lowFocus {
    "Low focus: it does not work below this frequency. Raise it to leave the low end alone.",
    "Low focus: no actúa por debajo de esta frecuencia. Subila para dejar los graves en paz."
};
// The upper edge of that range. The advice mirrors lowFocus: here lowering the value, not raising
// it, protects what lies beyond.
inline constexpr TooltipText highFocus {
    "High focus: it does not work above this frequency. Lower it to leave the air and the top end alone.",
    "High focus: no actúa por encima de esta frecuencia. Bajala para dejar el aire y los agudos en paz."
};
// A cut on one channel alone makes the other louder by comparison and pulls the image towards it,
// which 100 % avoids. The channels text mentions this control by name, so a new name has to go
// into both.
inline constexpr TooltipText link {
    "Stereo link: 100 % applies the same reduction to both channels, so the stereo image stays put; 0 % treats each channel on its own.",
    "Enlace estéreo: 100 % aplica la misma reducción a los dos canales, así la imagen estéreo no se mueve; 0 % trata cada canal por su cuenta."
};
// Alignment matters because two copies of a sound that are offset in time cancel at some
// frequencies when they are added.
inline constexpr TooltipText mix {
    "Mix: blend between the original and the processed sound. The original is delayed by the same latency, so they line up.",
    "Mix: mezcla entre el sonido original y el procesado. El original se retrasa lo mismo que el procesamiento, así que quedan alineados."
};
// The depth text sends the reader to this button by its caption, so renaming DELTA affects that
// text too.
inline constexpr TooltipText delta {
    "Delta: you hear only what is being removed. Use it to check that you are taking out the harshness and not the body of the sound.",
    "Delta: se oye solo lo que se está sacando. Sirve para comprobar que sacás la aspereza y no el cuerpo del sonido."
};
// A mono track has one channel and so no sides to separate, hence the last sentence.
inline constexpr TooltipText channels {
    "Channels: which part of a stereo signal is treated. Stereo: left and right, sharing one reduction as far as Stereo Link says. Mid/Side: the centre and the sides, each on its own. Mid: only the centre (a vocal, a bass); Side: only the sides (wide cymbals, reverb). Left or Right: only that channel. What is not treated passes untouched. A mono track is treated whole in every mode.",
    "Canales: qué parte de una señal estéreo se trata. Stereo: izquierda y derecha, con una reducción compartida según el enlace estéreo. Mid/Side: el centro y los costados, cada uno por su cuenta. Mid: solo el centro (una voz, un bajo); Side: solo los costados (platillos abiertos, reverb). Left o Right: solo ese canal. Lo que no se trata pasa sin tocar. Una pista mono se trata entera en cualquier modo."
};
// Tells three situations apart: a key arriving (light on), KEY on without a key (own signal) and
// the standalone app (greyed out). A change to any of them needs a change of wording here.
inline constexpr TooltipText sidechain {
    "Key: another track decides what is turned down here. Velmo listens for resonances in the key and this track gives way at those frequencies (a vocal as the key of a music bus makes room where the voice rings). In your DAW, send a track to the plug-in's sidechain input: the host must route it. The light is on while a key arrives; with KEY on and no key arriving, it works on its own signal. The standalone app takes no key: KEY is greyed out there.",
    "Key: otra pista decide qué se baja acá. Velmo busca las resonancias en la key y esta pista les cede esas frecuencias (una voz como key de un bus de música le hace lugar donde la voz resuena). En tu DAW mandá una pista a la entrada de sidechain del plugin: el host tiene que rutearla. La luz se prende mientras llega una key; con KEY prendido y sin key, trabaja con su propia señal. La app standalone no recibe key: ahí KEY aparece en gris."
};
// The 30 ms come to 1440 samples at 48 kHz, so by this text a frame and a hop together are about
// 2880 samples. The figure has to be worked out again if either size changes.
inline constexpr TooltipText live {
    "Live: no latency, for tracking, monitoring and live sound: the latency becomes 0 ms. What it costs: a little less precision at low frequencies, and it reacts a little later to a new resonance (about 30 ms at 48 kHz: half a frame and half a hop). Switching it changes the latency the host compensates, under a short fade.",
    "Live: sin latencia, para grabar, monitorear y sonido en vivo: la latencia pasa a 0 ms. Lo que cuesta: un poco menos de precisión en los graves, y reacciona un poco más tarde a una resonancia nueva (unos 30 ms a 48 kHz: medio bloque de análisis y medio paso). Al cambiarlo cambia la latencia que compensa el host, con un fundido corto."
};
// The number is not part of the text: timerCallback() writes it into the label with one decimal,
// so a latency of zero reads LATENCIA 0.0 ms.
inline constexpr TooltipText latency {
    "Latency reported to the DAW: this plugin analyses the sound in blocks, so it delays the signal by this much. The host compensates it. With LIVE on it is 0.",
    "Latencia que se le informa al DAW: este plugin analiza el sonido en bloques, así que retrasa la señal esto. El host la compensa. Con LIVE prendido es 0."
};
// States the range in words. As gain factors its ends are about 0.063 and 3.98.
inline constexpr TooltipText trim {
    "Output trim, -24 to +12 dB.",
    "Ganancia de salida, -24 a +12 dB."
};
// Without the same delay the sound would jump in time by the latency at each switch, and the
// host's compensation would no longer fit.
inline constexpr TooltipText bypass {
    "Bypass: you hear the original (with the same delay, so switching is seamless).",
    "Bypass: se oye el original (con el mismo retardo, así que el cambio no se nota)."
};
// The shortcut is handled in keyPressed(), separately from the button. The history is fed through
// the attachments of the window's own controls, which fits the remark about automation.
inline constexpr TooltipText undo {
    "Undo the last change made in this window (Ctrl+Z). Changes the host automates are not in the history.",
    "Deshacer el último cambio hecho en esta ventana (Ctrl+Z). Los cambios que automatiza el host no quedan en el historial."
};
// Both shortcuts share one test in keyPressed(); one added or dropped there has to be changed here
// too.
inline constexpr TooltipText redo {
    "Redo the change just undone (Ctrl+Shift+Z or Ctrl+Y).",
    "Rehacer el cambio recién deshecho (Ctrl+Shift+Z o Ctrl+Y)."
};
// One button serves both directions: a click calls swapSets(), and showEditState() makes the
// button show which set is active.
inline constexpr TooltipText setSwitch {
    "A / B: two complete settings to compare. Click to switch to the other one; the sound glides over, without a click. Both are saved with the session.",
    "A / B: dos ajustes completos para comparar. Hacé clic para pasar al otro; el sonido se desliza, sin clic. Los dos se guardan con la sesión."
};
// The active set is the source and the other one is overwritten, as the click's
// copyActiveToOther() says.
inline constexpr TooltipText copySet {
    "Copy the active setting (A or B) into the other one.",
    "Copiar el ajuste activo (A o B) en el otro."
};
inline constexpr TooltipText presetMenu {
    "Presets: the factory ones and your own (saved as .vstpreset files where your DAW lists them too). A * after the name means the settings have changed since it was loaded or saved.",
    "Presets: los de fábrica y los tuyos (guardados como archivos .vstpreset donde tu DAW también los lista). Un * después del nombre indica que los ajustes cambiaron desde que se cargó o se guardó."
};
inline constexpr TooltipText previousPreset {
    "Load the previous preset in the list.",
    "Cargar el preset anterior de la lista."
};
inline constexpr TooltipText nextPreset {
    "Load the next preset in the list.",
    "Cargar el preset siguiente de la lista."
};
// In the text's terms, with Depth at 40 % a node at +100 % works like 80 %, and at -100 % like 0
// %. With Depth at 60 % doubling would give 120 %, which is held at 100 %. Of the node texts, only
// the two for the shelves mention that limit.
inline constexpr TooltipText lowShelfNode {
    "Low shelf of the depth curve: how hard it works below this frequency. Drag up (to +100 %, twice as hard, never past Depth 100 %) or down (to -100 %, left alone), left or right to move it; double-click for 0. Hold it with the right button (or Alt and click) to hear only what is removed there.",
    "Estante grave de la curva de profundidad: cuánto trabaja por debajo de esta frecuencia. Arrastralo hacia arriba (hasta +100 %, el doble, nunca más allá de Depth 100 %) o hacia abajo (hasta -100 %, sin tocar), a los costados para moverlo; doble clic lo vuelve a 0. Mantenelo con el botón derecho (o Alt y clic) para oír solo lo que se saca ahí."
};
// The four band texts differ only in their number, so an edit to one belongs in all four. Unlike
// the shelf texts they mention the mouse wheel, which changes a band's width.
inline constexpr TooltipText band1Node {
    "Band 1 of the depth curve: how hard it works around this frequency. Drag up (to +100 %, twice as hard) or down (to -100 %, left alone), left or right to move it; the mouse wheel changes its width; double-click for 0. Hold it with the right button (or Alt and click) to hear only what is removed there.",
    "Banda 1 de la curva de profundidad: cuánto trabaja alrededor de esta frecuencia. Arrastrala hacia arriba (hasta +100 %, el doble) o hacia abajo (hasta -100 %, sin tocar), a los costados para moverla; la rueda del mouse cambia su ancho; doble clic la vuelve a 0. Mantenela con el botón derecho (o Alt y clic) para oír solo lo que se saca ahí."
};
inline constexpr TooltipText band2Node {
    "Band 2 of the depth curve: how hard it works around this frequency. Drag up (to +100 %, twice as hard) or down (to -100 %, left alone), left or right to move it; the mouse wheel changes its width; double-click for 0. Hold it with the right button (or Alt and click) to hear only what is removed there.",
    "Banda 2 de la curva de profundidad: cuánto trabaja alrededor de esta frecuencia. Arrastrala hacia arriba (hasta +100 %, el doble) o hacia abajo (hasta -100 %, sin tocar), a los costados para moverla; la rueda del mouse cambia su ancho; doble clic la vuelve a 0. Mantenela con el botón derecho (o Alt y clic) para oír solo lo que se saca ahí."
};
inline constexpr TooltipText band3Node {
    "Band 3 of the depth curve: how hard it works around this frequency. Drag up (to +100 %, twice as hard) or down (to -100 %, left alone), left or right to move it; the mouse wheel changes its width; double-click for 0. Hold it with the right button (or Alt and click) to hear only what is removed there.",
    "Banda 3 de la curva de profundidad: cuánto trabaja alrededor de esta frecuencia. Arrastrala hacia arriba (hasta +100 %, el doble) o hacia abajo (hasta -100 %, sin tocar), a los costados para moverla; la rueda del mouse cambia su ancho; doble clic la vuelve a 0. Mantenela con el botón derecho (o Alt y clic) para oír solo lo que se saca ahí."
};
inline constexpr TooltipText band4Node {
    "Band 4 of the depth curve: how hard it works around this frequency. Drag up (to +100 %, twice as hard) or down (to -100 %, left alone), left or right to move it; the mouse wheel changes its width; double-click for 0. Hold it with the right button (or Alt and click) to hear only what is removed there.",
    "Banda 4 de la curva de profundidad: cuánto trabaja alrededor de esta frecuencia. Arrastrala hacia arriba (hasta +100 %, el doble) o hacia abajo (hasta -100 %, sin tocar), a los costados para moverla; la rueda del mouse cambia su ancho; doble clic la vuelve a 0. Mantenela con el botón derecho (o Alt y clic) para oír solo lo que se saca ahí."
};
// The Spanish shelf texts use masculine endings (Arrastralo, moverlo) for estante, and the band
// texts feminine ones (Arrastrala, moverla) for banda, so a phrase copied from one kind to the
// other needs its endings changed.
inline constexpr TooltipText highShelfNode {
    "High shelf of the depth curve: how hard it works above this frequency. Drag up (to +100 %, twice as hard, never past Depth 100 %) or down (to -100 %, left alone), left or right to move it; double-click for 0. Hold it with the right button (or Alt and click) to hear only what is removed there.",
    "Estante agudo de la curva de profundidad: cuánto trabaja por encima de esta frecuencia. Arrastralo hacia arriba (hasta +100 %, el doble, nunca más allá de Depth 100 %) o hacia abajo (hasta -100 %, sin tocar), a los costados para moverlo; doble clic lo vuelve a 0. Mantenelo con el botón derecho (o Alt y clic) para oír solo lo que se saca ahí."
};
} // namespace tooltipTexts
