// An SVG icon from icones/, drawn square with an empty alternative text.
export function Icone({ nom, taille = 16 }: { nom: string; taille?: number }) {
  return <img class="mavelo-icone" src={`/icones/${nom}.svg`} width={taille} height={taille} alt="" aria-hidden="true" />;
}
